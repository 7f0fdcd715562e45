// The program folder seen from outside: a copy of a small program that prints it is put in a
// temporary folder and started in the ways a user starts a program.
#include "tests/support/files/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <link.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// What the program file `file` prints, started with `argv` from `workingFolder`; fails the test
// when it does not end with status 0.
std::string outputOf(const std::string& file, const std::vector<std::string>& argv,
                     const std::string& workingFolder) {
    int pipe[2];
    if (::pipe(pipe) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe");
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipe[1], STDOUT_FILENO);
        ::close(pipe[0]);
        ::close(pipe[1]);
        if (::chdir(workingFolder.c_str()) == 0) {
            ::execv(file.c_str(), args.data());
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
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << file << " ended with " << status;
    return output;
}

// The dynamic loader that this test program names in its headers; the printing program is built
// alike, so it names the same.
std::string dynamicLoader() {
    std::string loader;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* found) {
            for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
                if (info->dlpi_phdr[i].p_type == PT_INTERP) {
                    *static_cast<std::string*>(found) =
                        reinterpret_cast<const char*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
                }
            }
            return 1; // the main program only
        },
        &loader);
    return loader;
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
    // Started as the argument of the dynamic loader, from a copy without execute bits, as from
    // a stick mounted without them.
    bool throughTheLoader = false;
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
    const std::string workingFolder = (root / start.workingFolder).string();
    if (start.throughTheLoader) {
        fs::permissions(home / "viewer",
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        const std::string loader = dynamicLoader();
        EXPECT_EQ(outputOf(loader, {loader, "--argv0", start.argv0, program}, workingFolder),
                  home.string() + "\n");
    } else {
        EXPECT_EQ(outputOf(program, {start.argv0}, workingFolder), home.string() + "\n");
    }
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
                    Start{"WithAMisleadingName", "bin/viewer", "/usr/bin/viewer", "bin"},
                    // /proc/self/exe names the loader here, and argv[0] is what the loader is
                    // told.
                    Start{"ThroughTheDynamicLoader", "Bilder 2024 (Übersicht)/viewer",
                          "Bilder 2024 (Übersicht)/viewer", "", true},
                    Start{"ThroughTheDynamicLoaderAndALink", "./viewer", "./viewer", "bin", true},
                    Start{"ThroughTheDynamicLoaderWithAMisleadingName", "bin/viewer",
                          "/usr/bin/viewer", "bin", true}),
    [](const testing::TestParamInfo<Start>& row) { return std::string(row.param.name); });

} // namespace
