#pragma once

// The viewer's one window, Form1, as designed, before any code runs: the window itself (its
// caption and where it goes when restored), its six controls in creation order with the typed
// handles by which code reaches them, and the events its procedures handle. Each name is written
// here once. FormBuilder makes the widgets from it.
//
// What each control is for:
//   Command1  the button "Ende" in the top left corner; it, or Esc anywhere, ends the program
//   Picture2  a hidden drawing box that holds the placard, the drawn sentence (its text) shown
//             in place of a picture that cannot be shown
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
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace viewer {

class AutoSizeLabel;
class CommandButton;
class DrawingBox;
class ImageBox;
class PathLabel;
class PictureSelector;

enum class ControlKind { PushButton, DrawingBox, VerticalScrollBar, Label, ImageBox };

struct DesignGeometry {
    int left;
    int top;
    int width;
    int height;
};

// The window itself as designed.
struct FormDefinition {
    std::string_view name;
    std::string_view caption;
    // Where the window goes should anything ever restore it from maximised.
    DesignGeometry restoreGeometry;
};

inline constexpr FormDefinition kForm = {
    .name = "Form1", .caption = "Lumenkranz", .restoreGeometry = {111, 103, 495, 577}};

// One control of the window as designed, before any code runs.
struct ControlDefinition {
    std::string_view name;
    ControlKind kind;
    DesignGeometry geometry;
    std::optional<int> tabPosition;
    // The caption of a label or a button; for a drawing box, the text drawn into it at load.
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
     .text = "Das Bild konnte nicht angezeigt werden.",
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

// Whether a control of `definition` is shown by the widget class `Control`.
template <class Control>
constexpr bool shownBy(const ControlDefinition& definition);
template <>
constexpr bool shownBy<CommandButton>(const ControlDefinition& d) {
    return d.kind == ControlKind::PushButton;
}
template <>
constexpr bool shownBy<DrawingBox>(const ControlDefinition& d) {
    return d.kind == ControlKind::DrawingBox;
}
template <>
constexpr bool shownBy<PictureSelector>(const ControlDefinition& d) {
    return d.kind == ControlKind::VerticalScrollBar;
}
template <>
constexpr bool shownBy<AutoSizeLabel>(const ControlDefinition& d) {
    return d.kind == ControlKind::Label && d.autoSize;
}
template <>
constexpr bool shownBy<PathLabel>(const ControlDefinition& d) {
    return d.kind == ControlKind::Label && !d.autoSize;
}
template <>
constexpr bool shownBy<ImageBox>(const ControlDefinition& d) {
    return d.kind == ControlKind::ImageBox;
}

// A control of the table, typed by the widget class that shows it: code reaches the controls
// through these, never by their names. A handle whose class does not show its control does not
// compile.
template <class Control>
class ControlHandle {
  public:
    consteval explicit ControlHandle(std::size_t index) : index_(index) {
        if (index >= kControls.size() || !shownBy<Control>(kControls[index])) {
            throw std::logic_error("a handle of the wrong class or place");
        }
    }
    constexpr std::size_t index() const { return index_; }
    constexpr const ControlDefinition& definition() const { return kControls[index_]; }

  private:
    std::size_t index_;
};

// The handles the table hands out, one for each control, by its place in creation order.
namespace controls {
inline constexpr ControlHandle<CommandButton> Command1{0};
inline constexpr ControlHandle<DrawingBox> Picture2{1};
inline constexpr ControlHandle<PictureSelector> VScroll1{2};
inline constexpr ControlHandle<AutoSizeLabel> Label2{3};
inline constexpr ControlHandle<ImageBox> Picture1{4};
inline constexpr ControlHandle<PathLabel> Label1{5};
} // namespace controls

enum class EventKind { Load, Resize, Click, Change, Scroll };

// Where an event comes from: the window itself, or one of its controls.
struct EventSource {
    std::optional<std::size_t> control; // the control's place in kControls; none: the window
    static constexpr EventSource window() { return {}; }
    template <class Control>
    constexpr EventSource(ControlHandle<Control> handle) : control(handle.index()) {}

  private:
    constexpr EventSource() = default;
};

// Which procedure of the window handles which event. The window class is a parameter, so that
// the table names the procedures without this file depending on the window.
template <class Window>
struct EventBinding {
    EventSource source;
    EventKind event;
    void (Window::*procedure)();
};

// All the events the window handles; no other event has a procedure.
template <class Window>
inline constexpr std::array<EventBinding<Window>, 5> kEventBindings = {{
    {EventSource::window(), EventKind::Load, &Window::Form_Load},
    {EventSource::window(), EventKind::Resize, &Window::Form_Resize},
    {controls::Command1, EventKind::Click, &Window::Command1_Click},
    {controls::VScroll1, EventKind::Change, &Window::VScroll1_Change},
    {controls::VScroll1, EventKind::Scroll, &Window::VScroll1_Scroll},
}};

} // namespace viewer
