#pragma once

#include <optional>
#include <string>

namespace host {

// Whether Qt takes `path` (XDG_RUNTIME_DIR; null or empty when unset) for the runtime folder as
// it is: an absolute path to an existing folder of this user's that no one else may enter
// (mode 0700). Where it does not, Qt prints a warning when first asked for the runtime folder,
// and makes a folder of its own in TMPDIR ("runtime-<user>").
bool qtTakesRuntimeFolder(const char* path);

// Qt asks for the runtime folder as its application object starts (Qt 6.4 looks there for the
// marker of a Flatpak sandbox, which cannot exist without a runtime folder) and never again in
// this program. While an object of this class lives, that question makes nothing where Qt would
// not take the runtime folder the environment names: TMPDIR then names a place where no folder
// can ever be made (below /dev/null), and an XDG_RUNTIME_DIR naming nothing, which Qt would
// make, is unset. Both are as they were again after restore().
class RuntimeFolderFallbackBlock {
  public:
    RuntimeFolderFallbackBlock();
    ~RuntimeFolderFallbackBlock();
    RuntimeFolderFallbackBlock(const RuntimeFolderFallbackBlock&) = delete;
    RuntimeFolderFallbackBlock& operator=(const RuntimeFolderFallbackBlock&) = delete;

    // Whether Qt's question is blocked, so that what Qt warns of it meanwhile means nothing.
    bool blocking() const { return blocking_; }
    void restore();

  private:
    // A variable as it was: its value, or empty when it was unset.
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    static Saved save(const char* name);
    static void put(const Saved& saved);

    bool blocking_ = false;
    std::optional<Saved> tmpDir_;
    std::optional<Saved> runtimeDir_;
};

} // namespace host
