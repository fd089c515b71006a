// The updater's window on the screen: the picture of Form1Frame in a window of the platform, and
// its message boxes. Every assignment is on screen before it returns.
#pragma once

#include <memory>
#include <string_view>

#include "platform/ui/SdlWindow.h"
#include "updater/Form1Frame.h"
#include "updater/Ventana.h"

namespace updater {

class Form1 final : public Ventana {
 public:
  // Loads the window: creates the four displays from their stored values, in stored order.
  // Returns null when no display is available (the caller runs in the terminal).
  // Throws std::exception when a display is there but the window cannot be made.
  static std::unique_ptr<Form1> Load();

  void Show() override;
  void SetCaption(std::string_view New_Caption) override;
  void SetProgress(int32_t percent, int64_t kilobytes_per_second) override;
  platform::MsgBox& Box() override { return window_->Box(); }

 private:
  Form1() = default;
  void Present();

  std::unique_ptr<platform::SdlWindow> window_;
  std::unique_ptr<Form1Frame> frame_;
};

}  // namespace updater
