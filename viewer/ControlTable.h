#pragma once

// The viewer's one window, Form1, as designed, before any code runs: its six controls in
// creation order and the events its procedures handle. FormBuilder makes the widgets from it.
//
// What each control is for:
//   Command1  the button "Ende" in the top left corner; it, or Esc anywhere, ends the program
//   Picture2  a hidden drawing box that holds the placard, the drawn sentence shown in place of
//             a picture that cannot be shown
//   VScroll1  the scroll bar along the left edge that picks the picture: its value is the
//             number of the picture shown, 1 the oldest; it holds the keyboard focus
//   Label2    the bordered label at the bottom left with the number of pictures
//   Picture1  the image box that shows the picture, fitted to the area beside VScroll1 and
//             below Label1
//   Label1    the bordered label across the top with the full path of the picture shown
//
// The window's procedures: Form_Load (startup), Form_Resize (layout, and minimising to advance),
// VScroll1_Change (showing the picture), VScroll1_Scroll (dragging the thumb), Command1_Click
// (the end), and NextBild / LastBild (one picture forward / back, wrapping around).
//
// The numbers keep the design's types, which is what the casts in Form1.cpp are for: picture
// counts and indexes (BildCount, VScroll1's value and maximum) are 16-bit signed integers; sizes
// and positions of the controls are single-precision pixels, their differences formed in double;
// and a size becomes whole pixels (FitWidth, FitHeight, the fitting) by rounding to the nearest,
// halves to the even one (host::floatToInt32).

#include <array>
#include <optional>
#include <string_view>

namespace viewer {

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

// Which procedure of the window handles which event. The window class is a parameter, so that
// the table names the procedures without this file depending on the window.
template <class Window>
struct EventBinding {
    std::string_view source;
    EventKind event;
    void (Window::*procedure)();
};

// All the events the window handles; no other event has a procedure.
template <class Window>
inline constexpr std::array<EventBinding<Window>, 5> kEventBindings = {{
    {"Form1", EventKind::Load, &Window::Form_Load},
    {"Form1", EventKind::Resize, &Window::Form_Resize},
    {"Command1", EventKind::Click, &Window::Command1_Click},
    {"VScroll1", EventKind::Change, &Window::VScroll1_Change},
    {"VScroll1", EventKind::Scroll, &Window::VScroll1_Scroll},
}};

} // namespace viewer
