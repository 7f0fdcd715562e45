// A folder full of hostile entries, shown through the real window one after the other: each
// display ends with the picture or the placard, and the window goes on working afterwards.
#include "tests/hostile/ShownCheck.h"
#include "tests/support/hostile/Corpus.h"
#include "tests/support/viewer/ViewerHarness.h"

#include "viewer/PathLabel.h"
#include "viewer/PictureSelector.h"

#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using hostile::CorpusEntry;
using hostile::Outcome;

TEST(CorpusDisplayTest, EveryEntryShowsItsPictureOrThePlacardOrIsLeftOut) {
    testsupport::TempFolder folder;
    const std::vector<CorpusEntry> corpus = hostile::hostileCorpus();
    std::map<std::string, const CorpusEntry*> byPath;
    std::set<std::string> listed;
    for (const CorpusEntry& entry : corpus) {
        const std::string path = hostile::create(folder, entry);
        byPath[path] = &entry;
        if (entry.expected.kind != Outcome::Kind::Unlisted) {
            listed.insert(path);
        }
    }

    viewertest::Viewer viewer(folder);
    viewer::Form1& form = *viewer.form;
    form.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_EQ(form.Bilder.BildCount, static_cast<int>(listed.size()));

    std::set<std::string> shown;
    for (int step = 1; step <= form.Bilder.BildCount; ++step) {
        ASSERT_EQ(form.VScroll1->value(), step);
        const std::string& path = form.Bilder.BildPath(step);
        const auto entry = byPath.find(path);
        ASSERT_NE(entry, byPath.end()) << "not an entry of the folder: " << path;
        SCOPED_TRACE(entry->second->label);
        EXPECT_EQ(viewer.pictures.loads.back(), path) << "the display did not load its file";
        hostile::expectShown(form, path, entry->second->expected);
        shown.insert(path);
        form.NextBild();
    }
    EXPECT_EQ(shown, listed);
    EXPECT_TRUE(viewer.messages.boxes.empty()) << "no failure reached the default handling";

    // After the last picture the first comes again, and the keys still work.
    EXPECT_EQ(form.VScroll1->value(), 1);
    QTest::keyClick(form.VScroll1, Qt::Key_Down);
    EXPECT_EQ(form.VScroll1->value(), 2);
    hostile::expectShown(form, form.Bilder.BildPath(2),
                         byPath.at(form.Bilder.BildPath(2))->expected);
}

} // namespace
