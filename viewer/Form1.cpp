#include "viewer/Form1.h"

#include "catalogue/BildFolder.h"
#include "catalogue/ScanBilder.h"
#include "catalogue/SortBilder.h"
#include "host/convert/Conversions.h"
#include "host/ui/FailureHandling.h"
#include "host/ui/TaskbarHints.h"
#include "viewer/AutoSizeLabel.h"
#include "viewer/CommandButton.h"
#include "viewer/ControlAccessibility.h"
#include "viewer/ControlGeometry.h"
#include "viewer/DrawingBox.h"
#include "viewer/Fitting.h"
#include "viewer/ImageBox.h"
#include "viewer/PathLabel.h"
#include "viewer/PictureSelector.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QWindow>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace viewer {

namespace {

template <typename Control>
Control* controlNamed(QWidget& window, std::string_view name) {
    auto* control = window.findChild<Control*>(
        QString::fromUtf8(name.data(), qsizetype(name.size())), Qt::FindDirectChildrenOnly);
    if (control == nullptr) {
        throw std::logic_error("the window has no control " + std::string(name) + " of its kind");
    }
    return control;
}

} // namespace

Form1::Form1(Host host) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), host_(host) {
    installControlAccessibility();
    setWindowTitle(QStringLiteral("Lumenkranz"));
    // Where the window goes should anything ever restore it from maximised.
    setGeometry(111, 103, 495, 577);
    for (const ControlDefinition& definition : kControls) {
        createControl(definition);
    }
    Command1 = controlNamed<CommandButton>(*this, "Command1");
    Picture2 = controlNamed<DrawingBox>(*this, "Picture2");
    VScroll1 = controlNamed<PictureSelector>(*this, "VScroll1");
    Label2 = controlNamed<AutoSizeLabel>(*this, "Label2");
    Picture1 = controlNamed<ImageBox>(*this, "Picture1");
    Label1 = controlNamed<PathLabel>(*this, "Label1");
    // The picture lies behind the other controls where they overlap, so that the selector, the
    // path and the count stay readable over a picture of full fit height.
    Picture1->lower();
    applyTabOrder();
    bindEvents();
}

Form1::~Form1() = default;

void Form1::createControl(const ControlDefinition& definition) {
    const DesignGeometry& g = definition.geometry;
    const QString text =
        QString::fromUtf8(definition.text.data(), qsizetype(definition.text.size()));
    QWidget* control = nullptr;
    switch (definition.kind) {
    case ControlKind::PushButton: {
        auto* button = new CommandButton(this);
        button->resize(g.width, g.height);
        button->setText(text);
        if (definition.cancel) {
            button->makeCancelButton();
        }
        control = button;
        break;
    }
    case ControlKind::DrawingBox: {
        auto* box = new DrawingBox(this);
        box->setBoxWidth(static_cast<float>(g.width));
        box->setBoxHeight(static_cast<float>(g.height));
        control = box;
        break;
    }
    case ControlKind::VerticalScrollBar: {
        auto* bar = new PictureSelector(this);
        bar->resize(g.width, g.height);
        bar->setRange(definition.minimum, definition.maximum);
        bar->setValue(definition.value);
        bar->setSingleStep(definition.lineStep);
        bar->setPageStep(definition.pageStep);
        control = bar;
        break;
    }
    case ControlKind::Label: {
        QFrame* label = nullptr;
        if (definition.autoSize) {
            auto* autoSized = new AutoSizeLabel(this);
            autoSized->setText(text);
            label = autoSized;
        } else {
            auto* fixed = new PathLabel(this);
            fixed->setRightAligned(definition.rightAligned);
            fixed->setCaption(text);
            label = fixed;
        }
        label->resize(g.width, g.height);
        label->setFrameStyle(definition.border ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
        control = label;
        break;
    }
    case ControlKind::ImageBox: {
        auto* box = new ImageBox(this);
        box->setBoxWidth(static_cast<float>(g.width));
        box->setBoxHeight(static_cast<float>(g.height));
        control = box;
        break;
    }
    }
    control->setObjectName(
        QString::fromUtf8(definition.name.data(), qsizetype(definition.name.size())));
    control->move(g.left, g.top);
    if (!definition.visible) {
        control->hide();
    }
}

std::vector<QWidget*> Form1::tabStops() {
    std::vector<const ControlDefinition*> ordered;
    for (const ControlDefinition& definition : kControls) {
        if (definition.tabPosition) {
            ordered.push_back(&definition);
        }
    }
    std::sort(ordered.begin(), ordered.end(),
              [](auto* a, auto* b) { return *a->tabPosition < *b->tabPosition; });
    // Labels, the image box and the hidden drawing box never take the focus.
    std::vector<QWidget*> stops;
    for (const ControlDefinition* definition : ordered) {
        QWidget* control = controlNamed<QWidget>(*this, definition->name);
        if ((control->focusPolicy() & Qt::TabFocus) && !control->isHidden()) {
            stops.push_back(control);
        }
    }
    return stops;
}

void Form1::applyTabOrder() {
    const std::vector<QWidget*> stops = tabStops();
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
        QWidget::setTabOrder(stops[i], stops[i + 1]);
    }
}

void Form1::bindEvents() {
    for (const EventBinding& binding : kEventBindings) {
        const auto procedure = binding.procedure;
        const auto handler = [this, procedure] { runHandler(procedure); };
        switch (binding.event) {
        case EventKind::Click:
            connect(controlNamed<CommandButton>(*this, binding.source), &QPushButton::clicked, this,
                    handler);
            break;
        case EventKind::Change:
            connect(controlNamed<PictureSelector>(*this, binding.source), &PictureSelector::changed,
                    this, handler);
            break;
        case EventKind::Scroll:
            connect(controlNamed<PictureSelector>(*this, binding.source),
                    &PictureSelector::scrolled, this, handler);
            break;
        case EventKind::Load:
        case EventKind::Resize:
            // Raised by the window itself, see raiseEvent().
            break;
        }
    }
}

void Form1::raiseEvent(EventKind event) {
    for (const EventBinding& binding : kEventBindings) {
        if (binding.source == "Form1" && binding.event == event) {
            runHandler(binding.procedure);
        }
    }
}

void Form1::runHandler(void (Form1::*procedure)()) {
    try {
        (this->*procedure)();
    } catch (...) {
        host::handleUncaughtFailure(std::current_exception(), host_.messages, host_.end);
    }
}

void Form1::start() {
    raiseEvent(EventKind::Load);
    // The focus goes to the first control in tab order that can take it.
    if (const std::vector<QWidget*> stops = tabStops(); !stops.empty()) {
        stops.front()->setFocus();
    }
    // The platform window exists from here on, unmapped until the window is shown.
    winId();
    host::keepOffTaskbarAndPager(*this);
    // The first layout waits until the window is on the screen: by then the window manager has
    // given it its maximised size, so no picture is laid out and decoded at the normal size first.
    windowHandle()->installEventFilter(this);
    setWindowState(Qt::WindowMaximized);
    show();
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    const bool exposed =
        watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed();
    if (exposed && !shown_) {
        shown_ = true;
        // A window manager need not focus a new window that is kept off the task bar (openbox
        // does not), so ask for the focus: the keys must work from the start, without a click.
        activateWindow();
        raiseResizeIfChanged();
    } else if (exposed && returningFromMinimise_ && WindowState() != State::Minimized) {
        returningFromMinimise_ = false;
        // Back from a minimise the user is still working with the window, but several window
        // managers (metacity, marco, kwin) give it the keyboard focus only when it asks, now
        // that it is mapped again; Qt's request carries the time of the latest event.
        raise();
        activateWindow();
    }
    return QWidget::eventFilter(watched, event);
}

Form1::State Form1::WindowState() const {
    const Qt::WindowStates states = windowState();
    if (states & Qt::WindowMinimized) {
        return State::Minimized;
    }
    if (states & Qt::WindowMaximized) {
        return State::Maximized;
    }
    return State::Normal;
}

void Form1::setWindowStateMaximized() {
    // Qt tells the window of its new state at once, which raises the resize event before this
    // returns.
    setWindowState((windowState() & ~(Qt::WindowMinimized | Qt::WindowFullScreen)) |
                   Qt::WindowMaximized);
}

void Form1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    raiseResizeIfChanged();
}

void Form1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        raiseResizeIfChanged();
    }
}

void Form1::raiseResizeIfChanged() {
    if (!shown_) {
        return;
    }
    const Shape now{size(), WindowState()};
    if (lastResize_ == now) {
        return;
    }
    if (now.state == State::Minimized && returningFromMinimise_) {
        // Some window managers (fluxbox, kwin) rewrite the window's state several times around
        // a minimise: a report that comes before the window is back is the same minimise, which
        // has already advanced the picture. Only the request to come back is repeated.
        setWindowStateMaximized();
        return;
    }
    lastResize_ = now;
    if (now.state == State::Minimized) {
        returningFromMinimise_ = true;
    }
    raiseEvent(EventKind::Resize);
}

void Form1::NextBild() {
    const auto v = static_cast<std::int16_t>(VScroll1->value());
    const auto m = static_cast<std::int16_t>(VScroll1->maximum());
    if (v == m) {
        VScroll1->setValue(1);
    } else {
        VScroll1->setValue(static_cast<std::int16_t>(VScroll1->value() + 1));
    }
}

void Form1::LastBild() {
    const auto v = static_cast<std::int16_t>(VScroll1->value());
    if (v == 1) {
        VScroll1->setValue(static_cast<std::int16_t>(VScroll1->maximum()));
    } else {
        VScroll1->setValue(static_cast<std::int16_t>(VScroll1->value() - 1));
    }
}

void Form1::Command1_Click() {
    host_.end.endNow(0);
}

void Form1::Form_Load() {
    catalogue::determineBildFolder(Bilder, host_.files);
    Bilder.BildCount = 0;
    const QString NoPictureText = QStringLiteral("Das Bild konnte nicht angezeigt werden.");
    Picture2->setBoxWidth(Picture2->textWidth(NoPictureText));
    Picture2->setBoxHeight(Picture2->textHeight(NoPictureText));
    Picture2->print(NoPictureText);
    const bool TooMany = catalogue::ScanBilder(Bilder, host_.files);
    if (Bilder.BildCount == 0) {
        host_.messages.show(QStringLiteral("Es wurden keine Grafiken gefunden."),
                            QStringLiteral("Fehler"));
        host_.end.endNow(0);
    }
    if (TooMany) {
        host_.messages.show(
            QStringLiteral("Es wurden mehr als 1000 Grafiken gefunden, es können aber maximal nur "
                           "1000 Grafiken angezeigt werden. Bei der Anzeige jetzt wurden die "
                           "Grafiken, die zu viel waren, weggelassen."),
            QStringLiteral("Hinweis"));
    }
    VScroll1->setMaximum(Bilder.BildCount);
    Label2->setCaption(QString::number(Bilder.BildCount));
    catalogue::SortBilder(Bilder);
}

void Form1::Form_Resize() {
    if (WindowState() == State::Minimized) {
        NextBild();
        setWindowStateMaximized();
        return;
    }
    setTop(*Label2, static_cast<float>(double(height()) - heightOf(*Label2)));
    setHeight(*VScroll1,
              static_cast<float>(double(height()) - heightOf(*Command1) - heightOf(*Label2)));
    setWidth(*Label1, static_cast<float>(double(width()) - widthOf(*Command1)));
    FitWidth = host::floatToInt32(static_cast<float>(double(width()) - widthOf(*VScroll1)));
    FitHeight = host::floatToInt32(static_cast<float>(double(height()) - heightOf(*Label1)));
    VScroll1_Change();
}

void Form1::VScroll1_Change() {
    try {
        Picture1->setStretch(false);
        // An index outside the catalogue's slots fails in BildPath itself.
        int i = static_cast<std::int16_t>(VScroll1->value());
        Label1->setCaption(QFile::decodeName(QByteArray::fromStdString(Bilder.BildPath(i))));
        i = static_cast<std::int16_t>(VScroll1->value());
        // The loader decodes no more than the screen shows: the fitting below gives the picture
        // exactly the size this predicts from its natural size.
        const qreal ratio = Picture1->devicePixelRatioF();
        const std::string& path = Bilder.BildPath(i);
        Picture1->setPicture(
            host_.pictures.load(path,
                                [this, ratio](QSize natural) {
                                    return ImageBox::drawSize(
                                        fittedSize(natural, FitWidth, FitHeight), ratio);
                                }),
            QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).fileName());
    } catch (...) {
        // Whatever keeps the picture from being shown, the placard takes its place.
        Picture1->setBoxWidth(Picture2->boxWidth());
        Picture1->setBoxHeight(Picture2->boxHeight());
        Picture1->setPicture(Picture2->drawnPicture(), Picture2->drawnText());
    }
    Picture1->setStretch(true);
    fitToArea(*Picture1, FitWidth, FitHeight);
}

void Form1::VScroll1_Scroll() {
    VScroll1_Change();
}

} // namespace viewer
