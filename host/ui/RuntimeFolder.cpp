/*
 * Tests whether the runtime folder meets Qt's conditions and, where it does not, changes the
 * environment for a while so that Qt can make no folder. The constructor saves each variable
 * before changing it; restore(), run by hand or by the destructor, puts the saved ones back.
 */
#include "host/ui/RuntimeFolder.h"

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

// Below a device no folder can be made, not even by root.
constexpr const char* NowhereToMakeFolders = "/dev/null";

bool exists(const char* path) {
    struct stat status = {};
    return ::stat(path, &status) == 0;
}

} // namespace

bool qtTakesRuntimeFolder(const char* path) {
    if (path == nullptr || path[0] != '/') {
        return false;
    }
    // The mode has to match exactly: 0750 fails, as does 0500.
    struct stat status = {};
    return ::stat(path, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
           (status.st_mode & 0777) == 0700;
}

RuntimeFolderFallbackBlock::RuntimeFolderFallbackBlock() {
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (qtTakesRuntimeFolder(runtimeDir)) {
        return;
    }
    // A folder that exists but fails the test, say with mode 0755, stays in XDG_RUNTIME_DIR; only
    // TMPDIR changes then.
    blocking_ = true;
    // Decided before the environment changes, which may move the value read.
    if (runtimeDir != nullptr && runtimeDir[0] != '\0' && !exists(runtimeDir)) {
        runtimeDir_ = save("XDG_RUNTIME_DIR");
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    tmpDir_ = save("TMPDIR");
    ::setenv("TMPDIR", NowhereToMakeFolders, 1);
}

RuntimeFolderFallbackBlock::~RuntimeFolderFallbackBlock() {
    restore();
}

void RuntimeFolderFallbackBlock::restore() {
    for (std::optional<Saved>* saved : {&tmpDir_, &runtimeDir_}) {
        if (*saved) {
            put(**saved);
            // Emptied once put back, so a second restore() does not overwrite later changes.
            saved->reset();
        }
    }
}

RuntimeFolderFallbackBlock::Saved RuntimeFolderFallbackBlock::save(const char* name) {
    const char* value = std::getenv(name);
    // Copies the text, since a later setenv() may invalidate getenv()'s pointer.
    return {name, value != nullptr ? std::optional<std::string>(value) : std::nullopt};
}

void RuntimeFolderFallbackBlock::put(const Saved& saved) {
    if (saved.value) {
        ::setenv(saved.name, saved.value->c_str(), 1);
    } else {
        ::unsetenv(saved.name);
    }
}

} // namespace host
