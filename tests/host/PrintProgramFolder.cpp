// Prints the program folder as the file services find it. The program folder test runs copies of
// this program from elsewhere and reads what they print.
#include "host/files/PosixFileServices.h"

#include <cstdio>

int main() {
    host::PosixFileServices files;
    std::puts(files.programFolder().c_str());
    return 0;
}
