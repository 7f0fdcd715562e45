#pragma once

#include <string>

namespace host {

// The absolute path of the running program's file, symbolic links resolved. It is the file
// mapped as the main program, so it is also right when the program was started through the
// dynamic loader ("ld-linux-x86-64.so.2 /media/stick/Lumenkranz", the way to start a program
// file from a stick mounted without execute bits), where /proc/self/exe names the loader.
// Throws FileError when it cannot be found.
std::string programFilePath();

} // namespace host
