#include "host/files/PosixFileServices.h"

#include "host/files/ProgramFile.h"
#include "host/files/Wildcard.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>

namespace host {

namespace {

std::string errorText(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// Whether the folder entry is a regular file, or a link that leads to one.
bool isRegularFile(const std::string& folder, const dirent& entry) {
    if (entry.d_type == DT_REG) {
        return true;
    }
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) {
        return false;
    }
    struct stat status{};
    return ::stat((folder + entry.d_name).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

struct CloseDir {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

} // namespace

std::string PosixFileServices::programFolder() {
    const std::string path = programFilePath();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        throw FileError("program path " + path + " is not absolute");
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string PosixFileServices::listFirst(const std::string& folderAndPattern) {
    listing_.clear();
    next_ = 0;
    const std::size_t slash = folderAndPattern.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string("./") : folderAndPattern.substr(0, slash + 1);
    const std::string pattern =
        slash == std::string::npos ? folderAndPattern : folderAndPattern.substr(slash + 1);

    // A folder that cannot be read lists nothing, like one without a matching file.
    std::unique_ptr<DIR, CloseDir> dir(::opendir(folder.c_str()));
    if (dir) {
        while (const dirent* entry = ::readdir(dir.get())) {
            if (entry->d_name[0] != '.' && wildcardMatches(pattern, entry->d_name) &&
                isRegularFile(folder, *entry)) {
                listing_.emplace_back(entry->d_name);
            }
        }
    }
    std::sort(listing_.begin(), listing_.end(),
              [](const std::string& a, const std::string& b) { return nameOrderLess(a, b); });
    return listNext();
}

std::string PosixFileServices::listNext() {
    if (next_ >= listing_.size()) {
        return {};
    }
    return listing_[next_++];
}

std::string PosixFileServices::fileTimeText(const std::string& path) {
    struct stat status{};
    if (::stat(path.c_str(), &status) != 0) {
        throw FileError(errorText("cannot read the time of", path));
    }
    // In UTC, not local time: where the clock goes back, local time passes one hour twice, and
    // texts of that hour would order the files wrongly.
    std::tm utc{};
    if (::gmtime_r(&status.st_mtime, &utc) == nullptr) {
        throw FileError("the time of " + path + " is out of range");
    }
    char text[64];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", utc.tm_mday, utc.tm_mon + 1,
                  utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

} // namespace host
