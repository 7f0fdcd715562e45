#pragma once

#include <stdexcept>
#include <string>

namespace host {

// A file that could not be queried (gone, unreadable folder entry, ...).
class FileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The file-system services the catalogue scan needs. Behind an interface so that tests can
// drive the scan through races that a real folder cannot produce on demand.
class FileServices {
  public:
    virtual ~FileServices() = default;

    // Absolute path of the folder holding the running program file, symbolic links resolved.
    // It ends in "/" only when it is the root folder.
    virtual std::string programFolder() = 0;

    // Starts a listing of `folderAndPattern`, a folder text directly followed by a wildcard
    // pattern such as "*.bmp", and returns the first matching name without its folder, or an
    // empty text when nothing matches. Only regular files (or links to them) whose names do not
    // start with "." are listed; matching ignores letter case; names come sorted by name,
    // ignoring letter case. Starting a listing ends the one running before.
    virtual std::string listFirst(const std::string& folderAndPattern) = 0;

    // The next name of the running listing, or an empty text when it is exhausted.
    virtual std::string listNext() = 0;

    // The modification time of `path` in UTC as "dd.mm.yyyy hh:mm:ss", so that the texts order
    // as the times do, also across a change of the local clock.
    // Throws FileError when the file cannot be queried.
    virtual std::string fileTimeText(const std::string& path) = 0;
};

} // namespace host
