#pragma once

#include "host/files/FileServices.h"

#include <cstddef>
#include <string>
#include <vector>

namespace host {

// File services on a POSIX system. The program folder is that of the file mapped as the main
// program (ProgramFile.h).
class PosixFileServices final : public FileServices {
  public:
    std::string programFolder() override;
    std::string listFirst(const std::string& folderAndPattern) override;
    std::string listNext() override;
    std::string fileTimeText(const std::string& path) override;

  private:
    std::vector<std::string> listing_;
    std::size_t next_ = 0;
};

} // namespace host
