# Initial cache of the portable program's build in the Debian 11 tree (scripts/build-portable):
# the program file alone, with Qt, libjpeg-turbo, Little CMS, giflib, the xcb-util libraries and
# the C++ runtime linked in, and unused code sections dropped.
include(${CMAKE_CURRENT_LIST_DIR}/static-xcb.cmake)
set(CMAKE_BUILD_TYPE Release CACHE STRING "")
set(LUMENKRANZ_TESTS OFF CACHE BOOL "")
set(LUMENKRANZ_BENCHMARKS OFF CACHE BOOL "")
set(CMAKE_CXX_FLAGS "-ffunction-sections -fdata-sections" CACHE STRING "")
set(CMAKE_EXE_LINKER_FLAGS "-static-libstdc++ -static-libgcc -Wl,--gc-sections" CACHE STRING "")
# Debian 11's libxcb-image does not declare that it needs libxcb-util, so the static archive of
# the latter ends the link line, after every library that may need it.
set(CMAKE_CXX_STANDARD_LIBRARIES /usr/lib/x86_64-linux-gnu/libxcb-util.a CACHE STRING "")
