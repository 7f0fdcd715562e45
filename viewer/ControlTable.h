#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace viewer {

class Form1;

enum class ControlKind { PushButton, DrawingBox, VerticalScrollBar, Label, ImageBox };

struct DesignGeometry {
    int left;
    int top;
    int width;
    int height;
};

// One control of the window as designed, before any code runs.
struct ControlDefinition {
    std::string_view name;
    ControlKind kind;
    DesignGeometry geometry;
    std::optional<int> tabPosition;
    std::string_view text = {};
    bool visible = true;
    bool border = false;       // labels: a single-line border
    bool rightAligned = false; // labels: text aligned to the right edge
    bool autoSize = false;     // labels: size follows the text
    bool cancel = false;       // push button: Esc presses it
    int minimum = 0;           // scroll bar
    int maximum = 0;
    int value = 0;
    int lineStep = 0;
    int pageStep = 0;
};

// The window's controls in creation order.
inline constexpr std::array<ControlDefinition, 6> kControls = {{
    {.name = "Command1",
     .kind = ControlKind::PushButton,
     .geometry = {0, 0, 41, 17},
     .tabPosition = 4,
     .text = "Ende",
     .cancel = true},
    {.name = "Picture2",
     .kind = ControlKind::DrawingBox,
     .geometry = {16, 504, 97, 17},
     .tabPosition = 2,
     .visible = false},
    {.name = "VScroll1",
     .kind = ControlKind::VerticalScrollBar,
     .geometry = {0, 16, 17, 217},
     .tabPosition = 1,
     .minimum = 1,
     .maximum = 1,
     .value = 1,
     .lineStep = 1,
     .pageStep = 1},
    {.name = "Label2",
     .kind = ControlKind::Label,
     .geometry = {0, 408, 10, 17},
     .tabPosition = 3,
     .text = "1",
     .border = true,
     .autoSize = true},
    {.name = "Picture1",
     .kind = ControlKind::ImageBox,
     .geometry = {16, 16, 257, 241},
     .tabPosition = std::nullopt},
    {.name = "Label1",
     .kind = ControlKind::Label,
     .geometry = {40, 0, 457, 17},
     .tabPosition = 0,
     .border = true,
     .rightAligned = true},
}};

enum class EventKind { Load, Resize, Click, Change, Scroll };

// Which procedure of the window handles which event.
struct EventBinding {
    std::string_view source;
    EventKind event;
    void (Form1::*procedure)();
};

// All the events the window handles; no other event has a procedure.
extern const std::array<EventBinding, 5> kEventBindings;

} // namespace viewer
