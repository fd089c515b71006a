// The updater's window: the game's artwork with the four displays porcentaje, velocidad, estado
// and barra laid over it. Every assignment of estado's Caption is on screen before it returns.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "caption/Caption.h"
#include "platform/MsgBox.h"
#include "platform/RasterSurface.h"
#include "platform/SdlWindow.h"
#include "updater/StatusDisplay.h"

namespace updater {

class Form1 final : public StatusDisplay {
 public:
  // Loads the window: creates the four displays from their stored values, in stored order.
  // Returns null when no display is available (the caller runs in the terminal).
  // Throws std::exception when a display is there but the window cannot be made.
  static std::unique_ptr<Form1> Load();

  // Shows the window and draws it once (when this returns the window may be activated).
  void Show();

  // estado.Caption = New_Caption: the control stores, refits and redraws itself; the window
  // shows it at once.
  void SetCaption(std::string_view New_Caption) override;

  // The window's modal message boxes.
  platform::MsgBox& Box() { return window_->Box(); }

  // The window's current picture (client area, 0xAABBGGRR), as last presented.
  const caption::StdPicture& frame() const { return frame_; }

 private:
  struct Display {
    std::string name;
    int left_px = 0;
    int top_px = 0;
    std::unique_ptr<platform::RasterSurface> surface;
    std::unique_ptr<caption::Caption> control;
  };

  Form1() = default;
  Display& Named(std::string_view name);
  // Draws the artwork and every display onto the frame and presents it.
  void Present();

  std::unique_ptr<platform::SdlWindow> window_;
  caption::PicturePtr background_;
  std::vector<Display> displays_;  // stored order
  caption::StdPicture frame_;
};

}  // namespace updater
