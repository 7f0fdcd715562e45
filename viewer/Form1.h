#pragma once

#include "catalogue/Catalogue.h"
#include "host/files/FileServices.h"
#include "host/picture/PictureLoader.h"
#include "host/ui/MessageBoxService.h"
#include "host/ui/ProcessEnd.h"
#include "viewer/ControlTable.h"

#include <QSize>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

namespace viewer {

class AutoSizeLabel;
class CommandButton;
class DrawingBox;
class ImageBox;
class PathLabel;
class PictureSelector;

// The services the window takes from its host.
struct Host {
    host::FileServices& files;
    host::PictureLoader& pictures;
    host::MessageBoxService& messages;
    host::ProcessEnd& end;
};

// The viewer's one window: a borderless, maximised window with a picture selector on the left,
// the picture's path on top, the number of pictures at the bottom and the picture itself.
class Form1 final : public QWidget {
    Q_OBJECT
  public:
    explicit Form1(Host host);
    ~Form1() override;

    // Raises the load event, then shows the window maximised.
    void start();

    // The window's state as the host codes it.
    enum class State { Normal = 0, Minimized = 1, Maximized = 2 };
    State WindowState() const;
    void setWindowStateMaximized();

    void NextBild();
    void LastBild();

    void Command1_Click();
    void Form_Load();
    void Form_Resize();
    void VScroll1_Change();
    void VScroll1_Scroll();

    // The picture catalogue and the area pictures are fitted into.
    catalogue::Catalogue Bilder;
    std::int32_t FitHeight = 0;
    std::int32_t FitWidth = 0;

    // The controls, created from the control table.
    CommandButton* Command1 = nullptr;
    DrawingBox* Picture2 = nullptr;
    PictureSelector* VScroll1 = nullptr;
    AutoSizeLabel* Label2 = nullptr;
    ImageBox* Picture1 = nullptr;
    PathLabel* Label1 = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void createControl(const ControlDefinition& definition);
    std::vector<QWidget*> tabStops();
    void applyTabOrder();
    void bindEvents();
    void raiseEvent(EventKind event);
    void runHandler(void (Form1::*procedure)());
    void raiseResizeIfChanged();

    Host host_;
    bool shown_ = false;
    // A minimise has been handled and the window is not yet back on the screen: whatever the
    // window manager reports meanwhile belongs to that same minimise.
    bool returningFromMinimise_ = false;
    // The size and state of the window when the resize event was last raised.
    struct Shape {
        QSize size;
        State state;
        bool operator==(const Shape&) const = default;
    };
    std::optional<Shape> lastResize_;
};

} // namespace viewer
