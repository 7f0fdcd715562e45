#include "viewer/Form1.h"

#include "catalogue/BildFolder.h"
#include "catalogue/ScanBilder.h"
#include "catalogue/SortBilder.h"
#include "host/convert/Conversions.h"
#include "host/ui/FailureHandling.h"
#include "viewer/AutoSizeLabel.h"
#include "viewer/ControlAccessibility.h"
#include "viewer/ControlGeometry.h"
#include "viewer/DrawingBox.h"
#include "viewer/Fitting.h"
#include "viewer/FormBuilder.h"
#include "viewer/ImageBox.h"
#include "viewer/PathLabel.h"
#include "viewer/PictureSelector.h"
#include "viewer/PlacardReason.h"

#include <QFile>
#include <QFileInfo>

#include <string>

namespace viewer {

Form1::Form1(Host host) : host_(host) {
    installControlAccessibility();
    createControls(*this);
    Command1 = controlOf(*this, controls::Command1);
    Picture2 = controlOf(*this, controls::Picture2);
    VScroll1 = controlOf(*this, controls::VScroll1);
    Label2 = controlOf(*this, controls::Label2);
    Picture1 = controlOf(*this, controls::Picture1);
    Label1 = controlOf(*this, controls::Label1);
    // The picture lies behind the other controls where they overlap, so that the selector, the
    // path and the count stay readable over a picture of full fit height.
    Picture1->lower();
    applyTabOrder(*this);
    bindControlEvents(*this, [this](Procedure procedure) { runHandler(procedure); });
}

Form1::~Form1() = default;

void Form1::raiseLoad() {
    raiseEvent(EventKind::Load);
}

void Form1::raiseResize() {
    raiseEvent(EventKind::Resize);
}

void Form1::raiseEvent(EventKind event) {
    for (const EventBinding<Form1>& binding : kEventBindings<Form1>) {
        if (!binding.source.control && binding.event == event) {
            runHandler(binding.procedure);
        }
    }
}

void Form1::runHandler(Procedure procedure) {
    try {
        (this->*procedure)();
    } catch (...) {
        host::handleUncaughtFailure(std::current_exception(), host_.messages, host_.end);
    }
}

void Form1::NextBild() {
    const auto v = static_cast<std::int16_t>(VScroll1->value());
    const auto m = static_cast<std::int16_t>(VScroll1->maximum());
    if (v == m) {
        VScroll1->setValue(1);
    } else {
        // The value is read again rather than v reused: the scroll bar is the only record of
        // the current picture, so every use asks it afresh and a change in between is seen.
        VScroll1->setValue(static_cast<std::int16_t>(VScroll1->value() + 1));
    }
}

void Form1::LastBild() {
    const auto v = static_cast<std::int16_t>(VScroll1->value());
    if (v == 1) {
        VScroll1->setValue(static_cast<std::int16_t>(VScroll1->maximum()));
    } else {
        // Read again, not v reused, as in NextBild.
        VScroll1->setValue(static_cast<std::int16_t>(VScroll1->value() - 1));
    }
}

void Form1::Command1_Click() {
    host_.end.endNow(0);
}

void Form1::Form_Load() {
    catalogue::determineBildFolder(Bilder, host_.files);
    Bilder.BildCount = 0;
    const QString NoPictureText = designText(controls::Picture2.definition().text);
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
    // Each step reads the window's size and the controls' sizes afresh instead of keeping them:
    // Label2's height, say, is the one it has at this layout.
    setTop(*Label2, static_cast<float>(double(height()) - heightOf(*Label2)));
    setHeight(*VScroll1,
              static_cast<float>(double(height()) - heightOf(*Command1) - heightOf(*Label2)));
    setWidth(*Label1, static_cast<float>(double(width()) - widthOf(*Command1)));
    FitWidth = host::floatToInt32(static_cast<float>(double(width()) - widthOf(*VScroll1)));
    FitHeight = host::floatToInt32(static_cast<float>(double(height()) - heightOf(*Label1)));
    VScroll1_Change();
}

void Form1::VScroll1_Change() {
    int i = 0; // outside the trap, so that a placard's reason can name the picture
    try {
        Picture1->setStretch(false);
        // An index outside the catalogue's slots fails in BildPath itself.
        i = static_cast<std::int16_t>(VScroll1->value());
        Label1->setCaption(QFile::decodeName(QByteArray::fromStdString(Bilder.BildPath(i))));
        // The value is read again for the load, not i reused: the scroll bar is the only record
        // of the current picture, so the picture loaded is the one it names now.
        i = static_cast<std::int16_t>(VScroll1->value());
        // The loader decodes no more than the screen shows: the fitting below gives the picture
        // exactly the size this predicts from its natural size.
        const qreal ratio = Picture1->devicePixelRatioF();
        const std::string& path = Bilder.BildPath(i);
        Picture1->setPicture(
            host_.pictures.load(
                path,
                [this, ratio](QSize natural) {
                    return ImageBox::drawSize(fittedSize(natural, FitWidth, FitHeight), ratio);
                },
                displayProfile()),
            QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).fileName());
    } catch (...) {
        // Whatever keeps the picture from being shown, the placard takes its place; a developer
        // can have the reason written out (lumenkranz.picture).
        logPlacardReason(Bilder, i, std::current_exception());
        Picture1->setBoxWidth(Picture2->boxWidth());
        Picture1->setBoxHeight(Picture2->boxHeight());
        Picture1->setDrawing(Picture2->drawing(), Picture2->drawnText());
    }
    Picture1->setStretch(true);
    fitToArea(*Picture1, FitWidth, FitHeight);
}

void Form1::VScroll1_Scroll() {
    VScroll1_Change();
}

} // namespace viewer
