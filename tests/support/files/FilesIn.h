#pragma once

#include "host/files/PosixFileServices.h"

#include <string>
#include <utility>

namespace testsupport {

// The real file services, with the program folder set to a given folder, so that a catalogue
// can be built from a test's own folder.
class FilesIn final : public host::FileServices {
  public:
    explicit FilesIn(std::string folder) : folder_(std::move(folder)) {}

    std::string programFolder() override { return folder_; }
    std::string listFirst(const std::string& folderAndPattern) override {
        return real_.listFirst(folderAndPattern);
    }
    std::string listNext() override { return real_.listNext(); }
    std::string fileTimeText(const std::string& path) override { return real_.fileTimeText(path); }

  private:
    std::string folder_;
    host::PosixFileServices real_;
};

} // namespace testsupport
