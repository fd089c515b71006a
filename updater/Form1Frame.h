// The updater's window as a picture: the game's artwork with the four displays porcentaje,
// velocidad, estado and barra laid over it, drawn in memory (no display needed). The window
// shows this picture; tests look at it directly.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "caption/Caption.h"
#include "platform/ui/RasterSurface.h"

namespace updater {

class Form1Frame {
 public:
  // Creates the four displays from their stored values, in stored order, and draws them.
  // Throws std::exception when the artwork, the stored form or the fonts cannot be read.
  Form1Frame();

  // estado.Caption = New_Caption: the control stores, refits and redraws itself.
  void SetCaption(std::string_view New_Caption);

  // porcentaje.Caption = "N%", barra drawn to `percent` of its width, velocidad.Caption =
  // "Velocidad: N kb/s". `percent` is clamped to 0..100.
  void SetProgress(int32_t percent, int64_t kilobytes_per_second);

  // Draws the artwork and every display onto the picture and returns it (client area, pixels
  // 0xAABBGGRR).
  const caption::StdPicture& Compose();

  // The display named `name` ("estado", "porcentaje", "velocidad", "barra").
  caption::Caption& Control(std::string_view name) { return *Named(name).control; }
  platform::RasterSurface& Surface(std::string_view name) { return *Named(name).surface; }
  // Where the display `name` lies in the client area, in pixels.
  int Left(std::string_view name) { return Named(name).left_px; }
  int Top(std::string_view name) { return Named(name).top_px; }
  // How many of barra's pixel columns are shown.
  int BarraShownWidth() const { return barra_shown_px_; }

 private:
  struct Display {
    std::string name;
    int left_px = 0;
    int top_px = 0;
    std::unique_ptr<platform::RasterSurface> surface;
    std::unique_ptr<caption::Caption> control;
  };

  Display& Named(std::string_view name);

  caption::PicturePtr background_;
  std::vector<Display> displays_;  // stored order
  int barra_shown_px_ = 0;
  caption::StdPicture frame_;
};

}  // namespace updater
