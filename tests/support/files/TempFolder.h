#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes. path() ends in "/".
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(std::string_view name) const { return path_ + std::string(name); }

    // Writes `bytes` to the file `name` in the folder, replacing what was there.
    std::string write(std::string_view name, std::string_view bytes) const;

  private:
    std::string path_;
};

// Writes `bytes` to `path`, replacing what was there.
void writeFile(const std::string& path, std::string_view bytes);

// The whole content of `path`.
std::string readFile(const std::string& path);

// Sets the modification time of `path`, in seconds since 1970 (UTC).
void setModificationTime(const std::string& path, std::time_t seconds);

// Seconds since 1970 of a local date and time.
std::time_t localTime(int year, int month, int day, int hour, int minute, int second);

} // namespace testsupport
