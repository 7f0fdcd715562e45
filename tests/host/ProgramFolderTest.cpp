// The program folder seen from outside: a copy of a small program that prints it is put in a
// temporary folder and started in the ways a user starts a program.
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// What `program` prints, started as `argv0` from `workingFolder`; fails the test when it does not
// end with status 0.
std::string outputOf(const std::string& program, const std::string& argv0,
                     const std::string& workingFolder) {
    int pipe[2];
    if (::pipe(pipe) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe");
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipe[1], STDOUT_FILENO);
        ::close(pipe[0]);
        ::close(pipe[1]);
        if (::chdir(workingFolder.c_str()) == 0) {
            char* const argv[] = {const_cast<char*>(argv0.c_str()), nullptr};
            ::execv(program.c_str(), argv);
        }
        ::_exit(127);
    }
    ::close(pipe[1]);
    std::string output;
    char buffer[256];
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << program << " ended with " << status;
    return output;
}

struct Start {
    const char* name;
    // The path handed to exec: from the working folder when it starts with "./", else from the
    // temporary folder.
    const char* program;
    // What the program is told its name is.
    const char* argv0;
    // From the temporary folder; "" for the folder itself.
    const char* workingFolder;
};

class ProgramFolderTest : public testing::TestWithParam<Start> {};

TEST_P(ProgramFolderTest, IsTheFolderOfTheProgramFileWithLinksResolved) {
    const testsupport::TempFolder temp;
    const fs::path root = fs::canonical(temp.path());
    const fs::path home = root / "Bilder 2024 (Übersicht)";
    fs::create_directories(home);
    fs::copy_file(LK_PRINT_PROGRAM_FOLDER, home / "viewer");
    fs::create_directories(root / "bin");
    fs::create_symlink("../Bilder 2024 (Übersicht)/viewer", root / "bin" / "viewer");
    fs::create_symlink(home, root / "linked folder");
    fs::create_symlink("bin/viewer", root / "link to a link");

    const Start& start = GetParam();
    const std::string program = std::string_view(start.program).starts_with("./")
                                    ? start.program
                                    : (root / start.program).string();
    EXPECT_EQ(outputOf(program, start.argv0, (root / start.workingFolder).string()),
              home.string() + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Starts, ProgramFolderTest,
    testing::Values(Start{"ByItsFullPath", "Bilder 2024 (Übersicht)/viewer", "viewer", ""},
                    Start{"ThroughALinkInAnotherFolder", "bin/viewer", "viewer", ""},
                    Start{"ThroughALinkedFolder", "linked folder/viewer", "viewer", ""},
                    Start{"ThroughALinkToALink", "link to a link", "link to a link", "bin"},
                    Start{"ByARelativePath", "./viewer", "./viewer", "bin"},
                    // The folder comes from the program file, not from argv[0] or the working
                    // folder.
                    Start{"WithAMisleadingName", "bin/viewer", "/usr/bin/viewer", "bin"}),
    [](const testing::TestParamInfo<Start>& row) { return std::string(row.param.name); });

} // namespace
