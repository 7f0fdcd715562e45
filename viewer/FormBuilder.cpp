/*
 * Turns the constant control table into live widgets and works out the keyboard order from the
 * same table. createControls makes one child widget per entry and stores the entry's name as the
 * object name, and that name is the only link back: controlAt searches by it. tabStops and
 * applyTabOrder therefore work only after createControls has run on the same window, and controlAt
 * throws std::logic_error otherwise.
 */
#include "viewer/FormBuilder.h"

#include "viewer/AutoSizeLabel.h"
#include "viewer/DrawingBox.h"
#include "viewer/ImageBox.h"
#include "viewer/PathLabel.h"

#include <algorithm>

namespace viewer {

namespace {

// The image box and the drawing box hold their sizes as single-precision values.
template <class Box>
QWidget* createBox(QWidget& window, const DesignGeometry& g) {
    auto* box = new Box(&window);
    box->setBoxWidth(static_cast<float>(g.width));
    box->setBoxHeight(static_cast<float>(g.height));
    return box;
}

QWidget* createLabel(QWidget& window, const ControlDefinition& definition) {
    QFrame* label = nullptr;
    if (definition.autoSize) {
        auto* autoSized = new AutoSizeLabel(&window);
        autoSized->setText(designText(definition.text));
        label = autoSized;
    } else {
        auto* fixed = new PathLabel(&window);
        fixed->setRightAligned(definition.rightAligned);
        fixed->setCaption(designText(definition.text));
        label = fixed;
    }
    label->resize(definition.geometry.width, definition.geometry.height);
    label->setFrameStyle(definition.border ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
    return label;
}

QWidget* createControl(QWidget& window, const ControlDefinition& definition) {
    const DesignGeometry& g = definition.geometry;
    switch (definition.kind) {
    case ControlKind::PushButton: {
        auto* button = new CommandButton(&window);
        button->resize(g.width, g.height);
        button->setText(designText(definition.text));
        if (definition.cancel) {
            button->makeCancelButton();
        }
        return button;
    }
    case ControlKind::VerticalScrollBar: {
        auto* bar = new PictureSelector(&window);
        bar->resize(g.width, g.height);
        // Form1 binds its events only after the controls are created, so setting the range and
        // value here runs none of its procedures.
        bar->setRange(definition.minimum, definition.maximum);
        bar->setValue(definition.value);
        bar->setSingleStep(definition.lineStep);
        bar->setPageStep(definition.pageStep);
        return bar;
    }
    case ControlKind::Label:
        return createLabel(window, definition);
    case ControlKind::ImageBox:
        return createBox<ImageBox>(window, g);
    case ControlKind::DrawingBox:
        return createBox<DrawingBox>(window, g);
    }
    // Each case above returns, so only a kind without a case gets here.
    throw std::logic_error("a control of no known kind");
}

} // namespace

QString designText(std::string_view text) {
    // The length is passed along because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

void createControls(QWidget& window) {
    window.setObjectName(designText(kForm.name));
    window.setWindowTitle(designText(kForm.caption));
    const DesignGeometry& restored = kForm.restoreGeometry;
    window.setGeometry(restored.left, restored.top, restored.width, restored.height);
    // Qt stacks a later sibling above an earlier one, so the table's order also decides which
    // control covers which until something calls raise or lower.
    for (const ControlDefinition& definition : kControls) {
        QWidget* control = createControl(window, definition);
        control->setObjectName(designText(definition.name));
        control->move(definition.geometry.left, definition.geometry.top);
        if (!definition.visible) {
            control->hide();
        }
    }
}

// Indices are sorted rather than widgets, since controlAt takes an index. With tab positions 2,
// none and 0 at indices 0, 1 and 2, the list starts as 0, 2 and ends as 2, 0. Entries that share a
// position come out in no guaranteed order.
std::vector<QWidget*> tabStops(QWidget& window) {
    std::vector<std::size_t> ordered;
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (kControls[i].tabPosition) {
            ordered.push_back(i);
        }
    }
    std::sort(ordered.begin(), ordered.end(), [](std::size_t a, std::size_t b) {
        return *kControls[a].tabPosition < *kControls[b].tabPosition;
    });
    std::vector<QWidget*> stops;
    for (const std::size_t index : ordered) {
        auto* control = controlAt<QWidget>(window, index);
        // isHidden is true only for a control hidden on its own account. isVisible would reject
        // every control here, because this runs before the window is shown.
        if ((control->focusPolicy() & Qt::TabFocus) && !control->isHidden()) {
            stops.push_back(control);
        }
    }
    return stops;
}

void applyTabOrder(QWidget& window) {
    const std::vector<QWidget*> stops = tabStops(window);
    // Writing i + 1 < size() keeps an empty list harmless, where size() - 1 would wrap round.
    // Stops a, b, c are linked as a-b, then b-c; Qt needs the pairs in that order.
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
        QWidget::setTabOrder(stops[i], stops[i + 1]);
    }
}

} // namespace viewer
