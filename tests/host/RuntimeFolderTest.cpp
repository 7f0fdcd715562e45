// Without a runtime folder Qt takes, its start makes no folder of its own and says nothing.
#include "host/ui/RuntimeFolder.h"
#include "host/ui/DisplayPlatform.h"
#include "tests/support/files/TempFolder.h"

#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::TempFolder;

// Sets (or, with nullopt, unsets) a variable for the length of a test.
class Variable {
  public:
    // The old value is copied into `before_` before `set` runs, because a pointer from `getenv`
    // need not stay valid once the environment changes.
    Variable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* before = std::getenv(name); before != nullptr) {
            before_ = before;
        }
        set(value);
    }
    // An empty `before_` makes `set` unset the variable, so one that did not exist before is gone
    // again rather than left as an empty string.
    ~Variable() { set(before_); }
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

  private:
    void set(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> before_;
};

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// Gives bare names, not descending into subfolders. The order is whatever the directory iterator
// yields, which does not matter while the folder holds at most one entry, as in the tests here.
std::vector<std::string> entries(const TempFolder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// A folder of the test's folder with the access mode `mode`.
std::string folderWithMode(const TempFolder& folder, const char* name, mode_t mode) {
    const std::string path = folder / name;
    // The mode is set in a separate step because the umask cuts the one a new folder gets: under
    // umask 077, a folder meant to be 0755 would come out as 0700 and "open" would not be open.
    std::filesystem::create_directory(path);
    ::chmod(path.c_str(), mode);
    return path;
}

TEST(RuntimeFolderTest, QtTakesOnlyAnAbsolutePathToAFolderOfTheUsersThatOnlyTheUserMayEnter) {
    TempFolder folder;
    const std::string own = folderWithMode(folder, "own", 0700);
    const std::string open = folderWithMode(folder, "open", 0755);
    const std::string file = folder.write("file", "x");
    std::filesystem::create_directory_symlink(own, folder / "link");
    struct Case {
        // `nullopt` is handed on as a null pointer, which keeps an unset variable apart from one
        // set to "".
        std::optional<std::string> path;
        bool taken;
    };
    const std::vector<Case> cases = {
        {std::nullopt, false},
        {"", false},
        {own, true},
        {folder / "link", true},
        {open, false},
        {file, false},
        {folder / "missing", false},
        {own.substr(1), false}, // relative
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::qtTakesRuntimeFolder(c.path ? c.path->c_str() : nullptr), c.taken)
            << (c.path ? *c.path : "(unset)");
    }
}

TEST(RuntimeFolderTest, ARuntimeFolderQtTakesChangesNothing) {
    TempFolder folder;
    const Variable runtime("XDG_RUNTIME_DIR", folderWithMode(folder, "run", 0700));
    const Variable tmp("TMPDIR", folder.path());
    // Declared after both variables, so it is destroyed before they are put back.
    host::RuntimeFolderFallbackBlock block;
    EXPECT_FALSE(block.blocking());
    EXPECT_EQ(variable("TMPDIR"), folder.path());
    EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).toStdString(),
              folder / "run");
}

struct BlockCase {
    const char* what;
    std::optional<std::string> runtimeDir; // relative to the test's folder
    // Whether the variable is expected to be gone while the guard lives. For "gone" it was set and
    // this is true, so the test expects no value; for "open" it is false, so the value must still
    // be there.
    bool runtimeDirUnsetMeanwhile;
};

class RuntimeFolderBlock : public testing::TestWithParam<BlockCase> {};

// What Qt's start does meanwhile is asked exactly as Qt asks it.
TEST_P(RuntimeFolderBlock, QtMakesNothingAndItsWarningsAreDroppedThenAllIsAsBefore) {
    const BlockCase& c = GetParam();
    TempFolder folder;
    // Only "open" is created; "gone" has to stay missing for its case to mean anything.
    if (c.runtimeDir && *c.runtimeDir == "open") {
        folderWithMode(folder, "open", 0755);
    }
    const std::optional<std::string> runtimeDir =
        c.runtimeDir ? std::optional<std::string>(folder / *c.runtimeDir) : std::nullopt;
    const Variable runtime("XDG_RUNTIME_DIR", runtimeDir);
    const Variable tmp("TMPDIR", folder.path());
    // Taken after "open" exists, so that folder is no difference later. As TMPDIR names this
    // folder too, a fallback folder made there would show up as a new entry.
    const std::vector<std::string> before = entries(folder);

    // Static because a message handler is a plain function pointer, so the lambda can't capture.
    // The list therefore outlives each case and must be cleared first.
    static std::vector<QString> passedOn;
    passedOn.clear();
    const QtMessageHandler handler =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            passedOn.push_back(text);
        });
    {
        host::PlatformStartGuard guard;
        EXPECT_NE(variable("TMPDIR"), folder.path()) << c.what;
        EXPECT_EQ(variable("XDG_RUNTIME_DIR").has_value(),
                  runtimeDir.has_value() && !c.runtimeDirUnsetMeanwhile)
            << c.what;
        // This query is also what provokes Qt's warnings about the runtime folder, which must be
        // missing from `passedOn` below.
        EXPECT_TRUE(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).isEmpty())
            << c.what;
        qWarning("another message of the start");
        guard.started();
    }
    // Puts the earlier handler back before the checks, so later tests don't write into `passedOn`.
    qInstallMessageHandler(handler);

    EXPECT_EQ(entries(folder), before) << c.what << ": Qt made a folder";
    EXPECT_EQ(passedOn, std::vector<QString>{"another message of the start"}) << c.what;
    EXPECT_EQ(variable("TMPDIR"), folder.path()) << c.what;
    // Comparing optionals also tells unset from empty: in the first case the variable must be
    // absent again.
    EXPECT_EQ(variable("XDG_RUNTIME_DIR"), runtimeDir) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RuntimeFolderBlock,
    testing::Values(BlockCase{"unset, as after su or in a cron job", std::nullopt, false},
                    // Qt would make the folder named
                    BlockCase{"naming a folder that is not there", "gone", true},
                    // Qt refuses it and would make a folder of its own in TMPDIR
                    BlockCase{"naming a folder others may enter", "open", false}));

} // namespace
