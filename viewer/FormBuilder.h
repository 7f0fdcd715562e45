#pragma once

#include "viewer/CommandButton.h"
#include "viewer/ControlTable.h"
#include "viewer/PictureSelector.h"

#include <QString>
#include <QWidget>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace viewer {

// The engine that makes a window from the control table: it creates the controls, names them,
// finds them again for their handles, puts them in tab order and binds their events to the
// window's procedures.

// A text of the table (a caption, the placard's sentence) as Qt holds it.
QString designText(std::string_view text);

// Gives `window` the caption and restore geometry of kForm, and creates the controls of kControls
// as its children, in creation order, each with its name and design values.
void createControls(QWidget& window);

// The control at `index` in kControls, of the class `Control`. Throws std::logic_error when the
// window has no such control (its controls were not created).
template <class Control>
Control* controlAt(QWidget& window, std::size_t index) {
    const std::string_view name = kControls.at(index).name;
    auto* control = window.findChild<Control*>(designText(name), Qt::FindDirectChildrenOnly);
    if (control == nullptr) {
        throw std::logic_error("the window has no control " + std::string(name) + " of its kind");
    }
    return control;
}

// The control of `handle` in `window`.
template <class Control>
Control* controlOf(QWidget& window, ControlHandle<Control> handle) {
    return controlAt<Control>(window, handle.index());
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
        if (!binding.source.control) {
            continue;
        }
        const std::size_t source = *binding.source.control;
        const auto procedure = binding.procedure;
        const auto handler = [run, procedure] { run(procedure); };
        switch (binding.event) {
        case EventKind::Click:
            QObject::connect(controlAt<CommandButton>(window, source), &QPushButton::clicked,
                             &window, handler);
            break;
        case EventKind::Change:
            QObject::connect(controlAt<PictureSelector>(window, source), &PictureSelector::changed,
                             &window, handler);
            break;
        case EventKind::Scroll:
            QObject::connect(controlAt<PictureSelector>(window, source), &PictureSelector::scrolled,
                             &window, handler);
            break;
        case EventKind::Load:
        case EventKind::Resize:
            break;
        }
    }
}

} // namespace viewer
