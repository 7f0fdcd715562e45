/*
 * Ties each event, by the name of its source and its kind, to the Form1 member function that
 * handles it.
 */
#include "viewer/ControlTable.h"

#include "viewer/Form1.h"

namespace viewer {

const std::array<EventBinding, 5> kEventBindings = {{
    {"Form1", EventKind::Load, &Form1::Form_Load},
    {"Form1", EventKind::Resize, &Form1::Form_Resize},
    {"Command1", EventKind::Click, &Form1::Command1_Click},
    {"VScroll1", EventKind::Change, &Form1::VScroll1_Change},
    {"VScroll1", EventKind::Scroll, &Form1::VScroll1_Scroll},
}};

} // namespace viewer
