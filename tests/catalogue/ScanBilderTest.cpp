/*
 * Tests the rule for the picture folder and the scan that fills a catalogue, the latter on real
 * files in a temporary folder. A scan test writes its files, wraps the folder in RealFilesIn, runs
 * scan() and compares names, count and the TooMany result. RealFilesIn passes the listings and
 * time queries on to the real services and records them on the way. Its hook lets a test delete a
 * file once a listing has begun. The limit the tests expect is 1000 pictures.
 */
#include "catalogue/ScanBilder.h"
#include "catalogue/BildFolder.h"

#include "host/files/PosixFileServices.h"
#include "tests/support/files/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using testsupport::TempFolder;

// The real file services, with the program folder set to a test folder. Counts the time
// queries and can act between a listing's start and the time queries, to stage races.
class RealFilesIn final : public host::FileServices {
  public:
    explicit RealFilesIn(std::string folder) : folder_(std::move(folder)) {}

    std::string programFolder() override { return folder_; }
    std::string listFirst(const std::string& folderAndPattern) override {
        std::string first = real_.listFirst(folderAndPattern);
        ++listings;
        // The first name has not been handed back yet, so the scan cannot have asked for the time
        // of a file from this listing when the hook runs.
        if (afterListing) {
            afterListing(folderAndPattern);
        }
        return first;
    }
    std::string listNext() override { return real_.listNext(); }
    std::string fileTimeText(const std::string& path) override {
        // Noted before the real query, so a path counts even when its file is gone. As a set it
        // counts repeated queries for one path once.
        timesAskedFor.insert(path);
        return real_.fileTimeText(path);
    }

    // Receives folder and pattern as one string, which ends in "*.bmp" for the bmp listing.
    // Skipped when not set.
    std::function<void(const std::string&)> afterListing;
    std::set<std::string> timesAskedFor;
    // Counts listings started, including those that find nothing.
    int listings = 0;

  private:
    std::string folder_;
    host::PosixFileServices real_;
};

// Program folder services for the BildFolder rule, with a fixed program folder.
class FixedProgramFolder final : public host::FileServices {
  public:
    explicit FixedProgramFolder(std::string folder) : folder_(std::move(folder)) {}
    std::string programFolder() override { return folder_; }
    // The folder rule is tested without any files, so listings and times are simply empty.
    std::string listFirst(const std::string&) override { return {}; }
    std::string listNext() override { return {}; }
    std::string fileTimeText(const std::string&) override { return {}; }

  private:
    std::string folder_;
};

// For example, numbered("p", 7, "jpg") gives "p0007.jpg". The zeros keep name order equal to
// number order up to 9999, which lets the limit tests say exactly which file is the first one left
// out.
std::string numbered(const char* stem, int i, const char* extension) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%04d.%s", stem, i, extension);
    return name;
}

void makeFiles(const TempFolder& folder, const char* stem, int count, const char* extension) {
    for (int i = 1; i <= count; ++i) {
        folder.write(numbered(stem, i, extension), "x");
    }
}

struct Scan {
    catalogue::Catalogue catalogue;
    bool TooMany = false;
};

// The folder is determined before the scan, and the count starts from 0. Both the filled catalogue
// and the scan's own result are kept, as the tests check them together.
Scan scan(host::FileServices& files) {
    Scan result;
    catalogue::determineBildFolder(result.catalogue, files);
    result.catalogue.BildCount = 0;
    result.TooMany = catalogue::ScanBilder(result.catalogue, files);
    return result;
}

// Slots are numbered from 1. BildFolder ends in its separator, so cutting off its length leaves
// the bare file name.
std::vector<std::string> names(const catalogue::Catalogue& c) {
    std::vector<std::string> result;
    for (int i = 1; i <= c.BildCount; ++i) {
        result.push_back(c.BildPath(i).substr(c.BildFolder.size()));
    }
    return result;
}

TEST(BildFolderTest, EndsInExactlyOneSeparator) {
    // "/" and "/srv/" already end in a separator and must not get a second one; "/home/anna/Fotos"
    // must get its first.
    for (const auto& [program, expected] : std::vector<std::pair<std::string, std::string>>{
             {"/", "/"}, {"/home/anna/Fotos", "/home/anna/Fotos/"}, {"/srv/", "/srv/"}}) {
        FixedProgramFolder files(program);
        catalogue::Catalogue c;
        catalogue::determineBildFolder(c, files);
        EXPECT_EQ(c.BildFolder, expected) << program;
        EXPECT_EQ(c.BildFolder + "a.bmp", expected + "a.bmp");
    }
}

TEST(ScanBilderTest, SlotsFollowPatternOrderNotNameOrder) {
    TempFolder folder;
    // d.png and e.jpeg must not turn up in the result: "*.jpg" does not cover the longer
    // extension.
    for (const char* name : {"a.gif", "b.bmp", "c.jpg", "d.png", "e.jpeg"}) {
        folder.write(name, "x");
    }
    RealFilesIn files(folder.path());
    const Scan result = scan(files);
    EXPECT_FALSE(result.TooMany);
    EXPECT_EQ(names(result.catalogue), (std::vector<std::string>{"b.bmp", "c.jpg", "a.gif"}));
    EXPECT_EQ(result.catalogue.BildPath(1), folder.path() + "b.bmp");
    for (int i = 1; i <= result.catalogue.BildCount; ++i) {
        // A full time text such as "08.06.2001 14:03:09" has 10 + 1 + 8 = 19 characters.
        EXPECT_EQ(result.catalogue.BildTime(i).size(), 19u) << result.catalogue.BildTime(i);
    }
}

TEST(ScanBilderTest, DibFilesComeBetweenBmpAndJpgAndCaseIsIgnored) {
    TempFolder folder;
    // By name v.dib would come before w.Bmp, so the expected order can only come from the
    // patterns. Inside the dib pattern v.dib precedes x.DIB although it was written later.
    for (const char* name : {"Z.GIF", "y.JPG", "x.DIB", "w.Bmp", "v.dib"}) {
        folder.write(name, "x");
    }
    RealFilesIn files(folder.path());
    EXPECT_EQ(names(scan(files).catalogue),
              (std::vector<std::string>{"w.Bmp", "v.dib", "x.DIB", "y.JPG", "Z.GIF"}));
}

TEST(ScanBilderTest, HiddenFilesAndFoldersAreLeftOut) {
    TempFolder folder;
    folder.write(".secret.jpg", "x");
    folder.write("seen.jpg", "x");
    // The folder's name matches the jpg pattern, so only its being a folder can keep it out.
    std::filesystem::create_directory(folder / "album.jpg");
    RealFilesIn files(folder.path());
    EXPECT_EQ(names(scan(files).catalogue), (std::vector<std::string>{"seen.jpg"}));
}

TEST(ScanBilderTest, NoMatchingFileGivesAnEmptyCatalogue) {
    TempFolder folder;
    folder.write("notes.txt", "x");
    folder.write("photo.png", "x");
    RealFilesIn files(folder.path());
    const Scan result = scan(files);
    EXPECT_EQ(result.catalogue.BildCount, 0);
    EXPECT_FALSE(result.TooMany);
    // One listing each for bmp, dib, jpg and gif, even though none of them finds a file.
    EXPECT_EQ(files.listings, 4);
}

// The thousandth file takes the last slot; TooMany needs one file more.
TEST(ScanBilderTest, ExactlyTheLimitFitsWithoutTooMany) {
    TempFolder folder;
    makeFiles(folder, "p", 1000, "jpg");
    RealFilesIn files(folder.path());
    const Scan result = scan(files);
    EXPECT_EQ(result.catalogue.BildCount, 1000);
    EXPECT_FALSE(result.TooMany);
}

// The 999 bmp files and g0001.gif make 1000, so g0002.gif is the surplus. It must be dropped
// before its time is asked for.
TEST(ScanBilderTest, TheFirstFileOverTheLimitIsLeftOut) {
    TempFolder folder;
    makeFiles(folder, "p", 999, "bmp");
    makeFiles(folder, "g", 2, "gif");
    RealFilesIn files(folder.path());
    const Scan result = scan(files);
    EXPECT_EQ(result.catalogue.BildCount, 1000);
    EXPECT_TRUE(result.TooMany);
    EXPECT_EQ(result.catalogue.BildPath(999), folder / "p0999.bmp");
    EXPECT_EQ(result.catalogue.BildPath(1000), folder / "g0001.gif");
    EXPECT_EQ(files.timesAskedFor.count(folder / "g0002.gif"), 0u);
}

// The bmp files alone overflow the catalogue by 200, yet the other three listings still run.
// Surplus files cost no time query: exactly 1000 paths are asked for, none of them past p1000.bmp.
TEST(ScanBilderTest, SurplusIsLeftOutAndEveryListingStillRuns) {
    TempFolder folder;
    makeFiles(folder, "p", 1200, "bmp");
    makeFiles(folder, "j", 5, "jpg");
    RealFilesIn files(folder.path());
    const Scan result = scan(files);
    EXPECT_EQ(result.catalogue.BildCount, 1000);
    EXPECT_TRUE(result.TooMany);
    EXPECT_EQ(result.catalogue.BildPath(1000), folder / "p1000.bmp");
    EXPECT_EQ(files.listings, 4);
    EXPECT_EQ(files.timesAskedFor.size(), 1000u);
    EXPECT_EQ(files.timesAskedFor.count(folder / "p1001.bmp"), 0u);
    EXPECT_EQ(files.timesAskedFor.count(folder / "j0001.jpg"), 0u);
}

TEST(ScanBilderTest, AFileGoneBeforeItsTimeIsAskedForIsLeftOut) {
    TempFolder folder;
    makeFiles(folder, "p", 3, "bmp");
    folder.write("last.gif", "x");
    RealFilesIn files(folder.path());
    files.afterListing = [&](const std::string& folderAndPattern) {
        // The hook runs at each listing; the test acts on the bmp one only.
        if (folderAndPattern.ends_with("*.bmp")) {
            std::filesystem::remove(folder / "p0002.bmp");
        }
    };
    const Scan result = scan(files);
    EXPECT_FALSE(result.TooMany);
    // The slots close up over the gap: p0003.bmp moves to slot 2, and the lost file does not count
    // as surplus.
    EXPECT_EQ(names(result.catalogue),
              (std::vector<std::string>{"p0001.bmp", "p0003.bmp", "last.gif"}));
}

// 1001 files less the one removed leave 1000. The limit therefore counts entries kept, not names
// listed, and p1001.bmp still gets slot 1000.
TEST(ScanBilderTest, AGoneFileTakesNoRoomFromTheLimit) {
    TempFolder folder;
    makeFiles(folder, "p", 1001, "bmp");
    RealFilesIn files(folder.path());
    files.afterListing = [&](const std::string& folderAndPattern) {
        if (folderAndPattern.ends_with("*.bmp")) {
            std::filesystem::remove(folder / "p0500.bmp");
        }
    };
    const Scan result = scan(files);
    EXPECT_EQ(result.catalogue.BildCount, 1000);
    EXPECT_FALSE(result.TooMany);
    EXPECT_EQ(result.catalogue.BildPath(1000), folder / "p1001.bmp");
}

} // namespace
