// What assistive technology reads of the window: each control's role, name and text, in
// German, following the display.
#include "tests/support/viewer/ViewerHarness.h"

#include "viewer/AutoSizeLabel.h"
#include "viewer/CommandButton.h"
#include "viewer/ImageBox.h"
#include "viewer/PathLabel.h"
#include "viewer/PictureSelector.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using testsupport::TempFolder;
using viewertest::Viewer;

// Qt's accessibility cache owns the returned interface, so callers must not delete it.
QAccessibleInterface* accessible(QWidget* control) {
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(control);
    EXPECT_NE(interface, nullptr);
    return interface;
}

// Starts each test with a shown window over three pictures, p1.bmp being selected. A fatal failure
// in SetUp keeps the test body from running on a window that never appeared.
class Accessibility : public testing::Test {
  protected:
    void SetUp() override {
        // The modification times end in 001, 002 and 003, which fixes the display order that the
        // tests rely on.
        viewertest::writeNumberedPictures(
            folder, 3, {20, 20}, [](int i) { return QColor(10 * i, 100, 0); }, 1'300'000'000);
        viewer = std::make_unique<Viewer>(folder);
        viewer->form->start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer->form.get()));
    }
    viewer::Form1& form() { return *viewer->form; }

    // Declared before viewer so that the window is destroyed while its folder object still exists.
    TempFolder folder;
    std::unique_ptr<Viewer> viewer;
};

TEST_F(Accessibility, EachControlHasItsRoleNameAndText) {
    QAccessibleInterface* path = accessible(form().Label1);
    EXPECT_EQ(path->role(), QAccessible::StaticText);
    const QString first = QString::fromStdString(folder / "p1.bmp");
    EXPECT_EQ(path->text(QAccessible::Name), first);
    ASSERT_NE(path->textInterface(), nullptr);
    // The end offset is exclusive, so 0 to characterCount() covers the full text. The assertion
    // above stops the test before a null interface would be dereferenced here.
    EXPECT_EQ(path->textInterface()->text(0, path->textInterface()->characterCount()), first);

    QAccessibleInterface* count = accessible(form().Label2);
    EXPECT_EQ(count->role(), QAccessible::StaticText);
    EXPECT_EQ(count->text(QAccessible::Name), "3");

    QAccessibleInterface* selector = accessible(form().VScroll1);
    EXPECT_EQ(selector->role(), QAccessible::ScrollBar);
    ASSERT_NE(selector->valueInterface(), nullptr);
    // The selector counts from 1, so three pictures span 1 to 3 and the first picture has the
    // value 1.
    EXPECT_EQ(selector->valueInterface()->minimumValue().toInt(), 1);
    EXPECT_EQ(selector->valueInterface()->maximumValue().toInt(), 3);
    EXPECT_EQ(selector->valueInterface()->currentValue().toInt(), 1);

    QAccessibleInterface* button = accessible(form().Command1);
    EXPECT_EQ(button->role(), QAccessible::Button);
    EXPECT_EQ(button->text(QAccessible::Name), "Ende");
    ASSERT_NE(button->actionInterface(), nullptr);
    EXPECT_TRUE(button->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));

    QAccessibleInterface* picture = accessible(form().Picture1);
    EXPECT_EQ(picture->role(), QAccessible::Graphic);
    // The picture is announced by its file name alone, whereas Label1 gives the full path. Name,
    // description and image description are separate queries, so each is checked.
    EXPECT_EQ(picture->text(QAccessible::Name), "p1.bmp");
    EXPECT_EQ(picture->text(QAccessible::Description), "p1.bmp");
    ASSERT_NE(picture->imageInterface(), nullptr);
    EXPECT_EQ(picture->imageInterface()->imageDescription(), "p1.bmp");

    QAccessibleInterface* window = accessible(&form());
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "Lumenkranz");
}

TEST_F(Accessibility, TheTextsFollowTheDisplay) {
    // The file goes after the window has started, so selecting 2 still leads to p2.bmp but finds
    // nothing to load. The label must keep the path while the picture's texts turn into the
    // failure message.
    std::filesystem::remove(folder / "p2.bmp");
    // A screen reader sets the value as the keys do.
    accessible(form().VScroll1)->valueInterface()->setCurrentValue(2);
    EXPECT_EQ(form().VScroll1->value(), 2);
    EXPECT_EQ(accessible(form().Label1)->text(QAccessible::Name),
              QString::fromStdString(folder / "p2.bmp"));
    for (const QAccessible::Text text : {QAccessible::Name, QAccessible::Description}) {
        EXPECT_EQ(accessible(form().Picture1)->text(text),
                  "Das Bild konnte nicht angezeigt werden.");
    }
    // Moves from 2 to 3, whose file still exists, so the failure message must give way to the new
    // name and not linger.
    QTest::keyClick(form().VScroll1, Qt::Key_Down);
    for (const QAccessible::Text text : {QAccessible::Name, QAccessible::Description}) {
        EXPECT_EQ(accessible(form().Picture1)->text(text), "p3.bmp");
    }
    // The value was changed by key this time, and the accessible interface must report it just as
    // it does a value set through itself.
    EXPECT_EQ(accessible(form().VScroll1)->valueInterface()->currentValue().toInt(), 3);
}

TEST_F(Accessibility, ThePathIsReadWholeWhereItsPaintedTextIsCut) {
    // The path has 11 + 12 * 23 + 5 = 292 characters, meant to be wider than the label can paint.
    const QString path = "/home/anna/" + QString("Sehr lange Ordnernamen/").repeated(12) + "a.jpg";
    form().Label1->setCaption(path);
    // Confirms that the painted text really differs from the path. Without this, the checks below
    // would also pass for a label that had shown everything, and would prove nothing about cut
    // text.
    ASSERT_NE(form().Label1->shownText(), path);
    EXPECT_EQ(accessible(form().Label1)->text(QAccessible::Name), path);
    QAccessibleTextInterface* text = accessible(form().Label1)->textInterface();
    EXPECT_EQ(text->characterCount(), path.size());
    // Offsets count in the full path and the end is exclusive, so 0 to 5 yields the five
    // characters "/home".
    EXPECT_EQ(text->text(0, 5), "/home");
}

TEST_F(Accessibility, ActionsAreNamedInGerman) {
    // The element type is spelled out because the controls have different pointer types, from
    // which no common list type could be deduced.
    for (QWidget* control : std::initializer_list<QWidget*>{
             form().Command1, form().VScroll1, form().Label1, form().Label2, form().Picture1}) {
        QAccessibleActionInterface* actions = accessible(control)->actionInterface();
        // A control without an action interface has no names to translate, so it is passed over
        // and does not fail.
        if (actions == nullptr) {
            continue;
        }
        for (const QString& name : actions->actionNames()) {
            // Action names are fixed keys that programs compare, so only the localised name is
            // expected in German. It must differ both from the key and from what Qt's own
            // translation lookup returns for it; the second check catches a control that merely
            // falls back on Qt's text.
            const QString german = actions->localizedActionName(name);
            EXPECT_FALSE(german.isEmpty()) << name.toStdString();
            EXPECT_NE(german, name) << "not translated: " << name.toStdString();
            EXPECT_NE(german, QAccessibleActionInterface::tr(name.toUtf8().constData()))
                << "Qt's own English name for " << name.toStdString();
        }
    }
}

} // namespace
