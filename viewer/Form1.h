#pragma once

#include "catalogue/Catalogue.h"
#include "host/files/FileServices.h"
#include "host/picture/PictureLoader.h"
#include "host/ui/MessageBoxService.h"
#include "host/ui/ProcessEnd.h"
#include "viewer/ControlTable.h"
#include "viewer/FormWindow.h"

#include <cstdint>

namespace viewer {

// The services the window takes from its host.
struct Host {
    host::FileServices& files;
    host::PictureLoader& pictures;
    host::MessageBoxService& messages;
    host::ProcessEnd& end;
};

// The viewer's one window: a borderless, maximised window with a picture selector on the left,
// the picture's path on top, the number of pictures at the bottom and the picture itself. Its
// controls come from the control table (ControlTable.h); these are its procedures.
class Form1 final : public FormWindow {
    Q_OBJECT
  public:
    explicit Form1(Host host);
    ~Form1() override;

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

    // The controls, created from the control table (which declares their classes).
    CommandButton* Command1 = nullptr;
    DrawingBox* Picture2 = nullptr;
    PictureSelector* VScroll1 = nullptr;
    AutoSizeLabel* Label2 = nullptr;
    ImageBox* Picture1 = nullptr;
    PathLabel* Label1 = nullptr;

  protected:
    void raiseLoad() override;
    void raiseResize() override;

  private:
    using Procedure = void (Form1::*)();
    // Runs the procedures bound to the window's own `event`.
    void raiseEvent(EventKind event);
    // Runs a procedure as the host runs an event's: a failure that escapes it reaches the
    // default handling.
    void runHandler(Procedure procedure);

    Host host_;
};

} // namespace viewer
