/*
 * Checks the real POSIX file services against files made in a temporary folder: which names a
 * wildcard listing gives and in what order, and how a modification time is written as text. A
 * listing is one call of listFirst, then listNext until an empty name comes back. The position is
 * kept in the services object between the calls, so both must go to the same object. The time
 * tests set a known modification time on a file and read it back under several time zones.
 */
#include "host/files/PosixFileServices.h"

#include "tests/support/files/TempFolder.h"
#include "tests/support/files/TimeZone.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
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
    // Near misses stand beside the matches: a.jpeg has another ending, x.jpg.txt has .jpg only in
    // the middle, and jpg has no dot.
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
    // A link to a regular file is listed under the link's own name. The dangling link and the two
    // that point at each other lead to no file, so they are left out.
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
    // A folder that does not exist gives the same empty name as one without matches, not an
    // exception.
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
    // b.bmp was still due from the first listing, so an empty name here shows that nothing of it
    // is left.
    EXPECT_EQ(files.listNext(), "");
}

TEST(FileTimeTextTest, WritesTheModificationTimeInUtcWhateverTheZone) {
    struct Case {
        std::time_t seconds;
        const char* text;
    };
    const std::vector<Case> cases = {
        {991'922'589, "07.06.2001 14:03:09"},   // summer time in Berlin
        {946'684'799, "31.12.1999 23:59:59"},   // already 2000 in Berlin
        {1'698'539'400, "29.10.2023 00:30:00"}, // 02:30 summer time, before the clock goes back
        {1'698'542'100, "29.10.2023 01:15:00"}, // 02:15 winter time, after it went back
    };
    TempFolder folder;
    const std::string path = folder.write("a.bmp", "x");
    host::PosixFileServices files;
    for (const char* zone : {"UTC", "Europe/Berlin", "America/New_York"}) {
        const testsupport::ScopedTimeZone timeZone(zone);
        // The C library treats a zone it cannot find as UTC, which would let the loop pass without
        // testing anything. The first case lies in June, when Berlin is two hours ahead of UTC and
        // New York four behind.
        if (std::string_view(zone) != "UTC") {
            ASSERT_NE(testsupport::utcOffsetAt(cases[0].seconds), 0) << zone << " is not installed";
        }
        for (const Case& c : cases) {
            testsupport::setModificationTime(path, c.seconds);
            EXPECT_EQ(files.fileTimeText(path), c.text) << zone;
        }
    }
}

TEST(FileTimeTextTest, AMissingFileFails) {
    TempFolder folder;
    host::PosixFileServices files;
    EXPECT_THROW(files.fileTimeText(folder / "gone.bmp"), host::FileError);
}

} // namespace
