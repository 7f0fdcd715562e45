#pragma once

#include "viewer/CommandButton.h"
#include "viewer/ControlTable.h"
#include "viewer/PictureSelector.h"

#include <QString>
#include <QWidget>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace viewer {

// The engine that makes a window from the control table: it creates the controls, names them,
// finds them again by name, puts them in tab order and binds their events to the window's
// procedures.

// Creates the controls of kControls as children of `window`, in creation order, each with its
// name and design values.
void createControls(QWidget& window);

// The control `name` of `window`, of the kind `Control`. Throws std::logic_error when the
// window has no such control.
template <class Control>
Control* controlNamed(QWidget& window, std::string_view name) {
    auto* control = window.findChild<Control*>(
        QString::fromUtf8(name.data(), qsizetype(name.size())), Qt::FindDirectChildrenOnly);
    if (control == nullptr) {
        throw std::logic_error("the window has no control " + std::string(name) + " of its kind");
    }
    return control;
}

// The controls that take the focus, in tab order: labels, the image box and the hidden drawing
// box never do.
std::vector<QWidget*> tabStops(QWidget& window);

// Chains the tab stops of `window` in their tab order.
void applyTabOrder(QWidget& window);

// Connects the control events of the bindings to `run`, which is handed the procedure to call.
// The window's own events, load and resize, the window raises itself.
template <class Window, class Run>
void bindControlEvents(Window& window, Run run) {
    for (const EventBinding<Window>& binding : kEventBindings<Window>) {
        const auto procedure = binding.procedure;
        const auto handler = [run, procedure] { run(procedure); };
        switch (binding.event) {
        case EventKind::Click:
            QObject::connect(controlNamed<CommandButton>(window, binding.source),
                             &QPushButton::clicked, &window, handler);
            break;
        case EventKind::Change:
            QObject::connect(controlNamed<PictureSelector>(window, binding.source),
                             &PictureSelector::changed, &window, handler);
            break;
        case EventKind::Scroll:
            QObject::connect(controlNamed<PictureSelector>(window, binding.source),
                             &PictureSelector::scrolled, &window, handler);
            break;
        case EventKind::Load:
        case EventKind::Resize:
            break;
        }
    }
}

} // namespace viewer
