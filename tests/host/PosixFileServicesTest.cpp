#include "host/files/PosixFileServices.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::TempFolder;

std::vector<std::string> listAll(host::FileServices& files, const std::string& folderAndPattern) {
    std::vector<std::string> names;
    for (std::string name = files.listFirst(folderAndPattern); !name.empty();
         name = files.listNext()) {
        names.push_back(name);
    }
    return names;
}

TEST(WildcardListingTest, ListsMatchingRegularFilesSortedIgnoringCase) {
    TempFolder folder;
    for (const char* name : {"b.jpg", "A.JPG", "c.Jpg", "a.jpeg", "x.jpg.txt", "jpg", "d.bmp"}) {
        folder.write(name, "x");
    }
    host::PosixFileServices files;
    EXPECT_EQ(listAll(files, folder.path() + "*.jpg"),
              (std::vector<std::string>{"A.JPG", "b.jpg", "c.Jpg"}));
    EXPECT_EQ(listAll(files, folder.path() + "*.bmp"), (std::vector<std::string>{"d.bmp"}));
}

TEST(WildcardListingTest, LeavesOutHiddenFilesFoldersAndSpecialFiles) {
    TempFolder folder;
    folder.write(".hidden.bmp", "x");
    folder.write("shown.bmp", "x");
    std::filesystem::create_directory(folder / "folder.bmp");
    ASSERT_EQ(::mkfifo((folder / "pipe.bmp").c_str(), 0600), 0);
    std::filesystem::create_symlink(folder / "shown.bmp", folder / "link.bmp");
    std::filesystem::create_symlink(folder / "missing.bmp", folder / "dangling.bmp");
    std::filesystem::create_symlink(folder / "loop2.bmp", folder / "loop1.bmp");
    std::filesystem::create_symlink(folder / "loop1.bmp", folder / "loop2.bmp");

    host::PosixFileServices files;
    EXPECT_EQ(listAll(files, folder.path() + "*.bmp"),
              (std::vector<std::string>{"link.bmp", "shown.bmp"}));
}

TEST(WildcardListingTest, NothingMatchingGivesAnEmptyNameAtOnce) {
    TempFolder folder;
    folder.write("a.png", "x");
    host::PosixFileServices files;
    EXPECT_EQ(files.listFirst(folder.path() + "*.gif"), "");
    EXPECT_EQ(files.listNext(), "");
    EXPECT_EQ(files.listFirst(folder.path() + "missing/*.gif"), "");
}

TEST(WildcardListingTest, StartingAListingEndsTheRunningOne) {
    TempFolder folder;
    folder.write("a.bmp", "x");
    folder.write("b.bmp", "x");
    folder.write("c.gif", "x");
    host::PosixFileServices files;
    EXPECT_EQ(files.listFirst(folder.path() + "*.bmp"), "a.bmp");
    EXPECT_EQ(files.listFirst(folder.path() + "*.gif"), "c.gif");
    EXPECT_EQ(files.listNext(), "");
}

TEST(FileTimeTextTest, WritesTheLocalModificationTime) {
    const char* previous = std::getenv("TZ");
    const std::string saved = previous ? previous : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();

    TempFolder folder;
    const std::string path = folder.write("a.bmp", "x");
    testsupport::setModificationTime(path, 991'922'589); // 7 June 2001, 14:03:09 UTC
    host::PosixFileServices files;
    EXPECT_EQ(files.fileTimeText(path), "07.06.2001 14:03:09");
    testsupport::setModificationTime(path, 946'684'799); // 31 December 1999, 23:59:59 UTC
    EXPECT_EQ(files.fileTimeText(path), "31.12.1999 23:59:59");

    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    testsupport::setModificationTime(path, 991'922'589);
    EXPECT_EQ(files.fileTimeText(path), "07.06.2001 16:03:09");

    if (previous) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

TEST(FileTimeTextTest, AMissingFileFails) {
    TempFolder folder;
    host::PosixFileServices files;
    EXPECT_THROW(files.fileTimeText(folder / "gone.bmp"), host::FileError);
}

} // namespace
