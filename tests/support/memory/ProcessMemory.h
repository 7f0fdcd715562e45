#pragma once

// The process's own memory figures, as Linux keeps them in /proc/self.

#include <fstream>
#include <string>

namespace testsupport {

// A field of /proc/self/status in kB, such as VmRSS (resident now) or VmHWM (resident at most).
inline long statusKilobytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return -1;
}

inline double mebibytes(long kilobytes) {
    return static_cast<double>(kilobytes) / 1024.0;
}

// Starts VmHWM afresh from what is resident now.
inline void resetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace testsupport
