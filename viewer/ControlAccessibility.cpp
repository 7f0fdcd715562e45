/*
 * Gives assistive technology German texts and the live content of the viewer's controls.
 * Installation registers one factory, which Qt calls with a class name and an object; the factory
 * matches the name and wraps the object in the fitting interface, or returns null to leave it to
 * Qt. The interfaces hold no copy of a control's content: a query goes through widget() to the
 * control itself, so the answer is its state at that moment. Those that offer text, value or image
 * data hand out that part of themselves through interface_cast.
 */
#include "viewer/ControlAccessibility.h"

#include "viewer/AutoSizeLabel.h"
#include "viewer/CommandButton.h"
#include "viewer/ImageBox.h"
#include "viewer/PathLabel.h"
#include "viewer/PictureSelector.h"

#include <QAccessibleWidget>
#include <QHash>

namespace viewer {

namespace {

// Qt names the actions of its accessible controls in English: here they are German.
class GermanAccessibleWidget : public QAccessibleWidget {
  public:
    using QAccessibleWidget::QAccessibleWidget;

    QString localizedActionName(const QString& name) const override {
        static const QHash<QString, QString> german = {
            {pressAction(), QStringLiteral("Drücken")},
            {setFocusAction(), QStringLiteral("Fokus setzen")},
            {increaseAction(), QStringLiteral("Erhöhen")},
            {decreaseAction(), QStringLiteral("Verringern")},
        };
        // An action outside the table keeps the name passed in, so it is still announced.
        return german.value(name, name);
    }

    QString localizedActionDescription(const QString& name) const override {
        static const QHash<QString, QString> german = {
            {pressAction(), QStringLiteral("Drückt die Schaltfläche")},
            {setFocusAction(), QStringLiteral("Gibt dem Element den Tastaturfokus")},
            {increaseAction(), QStringLiteral("Zeigt das nächste Bild")},
            {decreaseAction(), QStringLiteral("Zeigt das vorige Bild")},
        };
        // Unlike the name, an unlisted action's description is left empty.
        return german.value(name, QString());
    }
};

// A one-line label: its name and its text are the whole text, however it is painted.
class LabelAccessible final : public GermanAccessibleWidget, public QAccessibleTextInterface {
  public:
    using TextOf = QString (*)(const QWidget&);
    // A plain function pointer, which a lambda without captures converts to, lets one class serve
    // label types that keep their whole text in different places.
    LabelAccessible(QWidget* label, TextOf textOf)
        : GermanAccessibleWidget(label, QAccessible::StaticText), textOf_(textOf) {}

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? whole() : GermanAccessibleWidget::text(t);
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        // The cast must come before the conversion to void*: with two base classes the text
        // interface lies at another address than the object's start, and Qt turns the pointer
        // straight back into a QAccessibleTextInterface.
        return t == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this)
                                               : GermanAccessibleWidget::interface_cast(t);
    }

    // Read-only text without a cursor or a selection.
    void selection(int, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override {
        // endOffset is exclusive, so offsets 2 and 5 of "abcdef" give "cde"; mid() cuts a range
        // that runs past the end.
        return whole().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(whole().size()); }
    QRect characterRect(int) const override { return {}; }
    // -1 means that no character lies at the point, in keeping with characterRect, which reports
    // no positions either.
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // Reports one run without attributes over the whole text, so a client that steps from run to
    // run is done after the first.
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

  private:
    QString whole() const { return textOf_(*widget()); }
    TextOf textOf_;
};

// The picture selector: a scroll bar with its range and value, named for what it selects.
class SelectorAccessible final : public GermanAccessibleWidget, public QAccessibleValueInterface {
  public:
    explicit SelectorAccessible(PictureSelector* selector)
        : GermanAccessibleWidget(selector, QAccessible::ScrollBar, QStringLiteral("Bildauswahl")) {}

    QString text(QAccessible::Text t) const override {
        // The value as text and currentValue() both read the control, so they agree; the name
        // given in the constructor is left to the base class.
        return t == QAccessible::Value ? QString::number(selector().value())
                                       : GermanAccessibleWidget::text(t);
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this)
                                                : GermanAccessibleWidget::interface_cast(t);
    }

    QVariant currentValue() const override { return selector().value(); }
    // A screen reader moves the picture as the keys do, with every effect of a new value.
    void setCurrentValue(const QVariant& value) override { selector().setValue(value.toInt()); }
    QVariant maximumValue() const override { return selector().maximum(); }
    QVariant minimumValue() const override { return selector().minimum(); }
    QVariant minimumStepSize() const override { return selector().singleStep(); }

  private:
    PictureSelector& selector() const { return *static_cast<PictureSelector*>(widget()); }
};

// The push button, named by its text; pressing it clicks it.
class ButtonAccessible final : public GermanAccessibleWidget {
  public:
    explicit ButtonAccessible(CommandButton* button)
        : GermanAccessibleWidget(button, QAccessible::Button) {
        // Lets Qt report the objects connected to this signal as controlled by the button.
        addControllingSignal(QStringLiteral("clicked(bool)"));
    }

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? button().text() : GermanAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        // Pressing comes first, ahead of whatever the base class offers, such as setting the
        // focus.
        return QStringList{pressAction()} + GermanAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction()) {
            // click() emits the same signals as a mouse click, so connected handlers run as usual,
            // and it does nothing while the button is disabled.
            button().click();
        } else {
            GermanAccessibleWidget::doAction(action);
        }
    }

  private:
    CommandButton& button() const { return *static_cast<CommandButton*>(widget()); }
};

// The image box: a graphic named and described by what it shows, so that a screen reader, which
// reads out names, says which picture is on the screen.
class ImageAccessible final : public GermanAccessibleWidget, public QAccessibleImageInterface {
  public:
    explicit ImageAccessible(ImageBox* box) : GermanAccessibleWidget(box, QAccessible::Graphic) {}

    QString text(QAccessible::Text t) const override {
        // Name and description are the same text, so a client that asks for just one of them still
        // learns what is shown.
        return t == QAccessible::Name || t == QAccessible::Description
                   ? box().description()
                   : GermanAccessibleWidget::text(t);
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ImageInterface ? static_cast<QAccessibleImageInterface*>(this)
                                                : GermanAccessibleWidget::interface_cast(t);
    }

    QString imageDescription() const override { return box().description(); }
    // The size of the box on the screen in widget pixels, not the pixel size of the picture file.
    QSize imageSize() const override { return box().size(); }
    // Clients expect screen coordinates, so the box's own top left corner is mapped to them.
    QPoint imagePosition() const override { return box().mapToGlobal(QPoint(0, 0)); }

  private:
    ImageBox& box() const { return *static_cast<ImageBox*>(widget()); }
};

// Qt asks with the object's most derived class name first and then with its base classes' names,
// until a factory answers. The window test comes first, so a viewer control without a parent would
// be answered as a window too. A window of a class outside viewer::, such as a QMessageBox, gets
// null here and keeps Qt's own interface.
QAccessibleInterface* accessibleControl(const QString& className, QObject* object) {
    // The window itself, named by its title.
    if (auto* widget = qobject_cast<QWidget*>(object);
        widget != nullptr && widget->isWindow() &&
        className.startsWith(QLatin1String("viewer::"))) {
        // Qt's accessibility cache takes ownership of the interface returned here and in the
        // branches below.
        return new GermanAccessibleWidget(widget, QAccessible::Window);
    }
    // The name match is what makes the static_cast valid. It relies on the control's class having
    // Q_OBJECT: otherwise staticMetaObject would be the base class's, and the branch would catch
    // other widgets of that base.
    if (className == QLatin1String(PathLabel::staticMetaObject.className())) {
        return new LabelAccessible(static_cast<QWidget*>(object), [](const QWidget& label) {
            // caption() rather than the painted text, which may be cut.
            return static_cast<const PathLabel&>(label).caption();
        });
    }
    if (className == QLatin1String(AutoSizeLabel::staticMetaObject.className())) {
        return new LabelAccessible(static_cast<QWidget*>(object), [](const QWidget& label) {
            return static_cast<const AutoSizeLabel&>(label).text();
        });
    }
    if (className == QLatin1String(PictureSelector::staticMetaObject.className())) {
        return new SelectorAccessible(static_cast<PictureSelector*>(object));
    }
    if (className == QLatin1String(CommandButton::staticMetaObject.className())) {
        return new ButtonAccessible(static_cast<CommandButton*>(object));
    }
    if (className == QLatin1String(ImageBox::staticMetaObject.className())) {
        return new ImageAccessible(static_cast<ImageBox*>(object));
    }
    // Null is no failure: Qt goes on to the next base class name or to its own interfaces.
    return nullptr;
}

} // namespace

void installControlAccessibility() {
    // The initialiser of a static local runs on the first call alone, so later calls install
    // nothing.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleControl);
        return true;
    }();
    (void)installed;
}

} // namespace viewer
