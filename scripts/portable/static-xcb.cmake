# Initial cache of the Debian 11 tree's builds (Qt's and the program's): the xcb-util libraries
# from their static archives. Many desktops lack these libraries, and Qt's FindXCB would take the
# shared ones, whose development links the tree has too.
foreach(component ICCCM IMAGE KEYSYMS RENDERUTIL)
    string(TOLOWER ${component} name)
    string(REPLACE "renderutil" "render-util" name ${name})
    set(XCB_${component}_LIBRARY /usr/lib/x86_64-linux-gnu/libxcb-${name}.a CACHE FILEPATH "")
endforeach()
