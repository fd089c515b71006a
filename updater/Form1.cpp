#include "updater/Form1.h"

#include <cstddef>
#include <span>

#include "platform/PictureFile.h"
#include "updater/Form1Controls.h"

extern const std::span<const std::byte> kIcon16Png;
extern const std::span<const std::byte> kIcon32Png;

namespace updater {

std::unique_ptr<Form1> Form1::Load() {
  // The form's icon has a 16 x 16 and a 32 x 32 image.
  const caption::PicturePtr icon16 = platform::LoadPicture(kIcon16Png, "icon16.png");
  const caption::PicturePtr icon32 = platform::LoadPicture(kIcon32Png, "icon32.png");
  const caption::StdPicture* const icons[] = {icon16.get(), icon32.get()};
  std::unique_ptr<platform::SdlWindow> window = platform::SdlWindow::Open("Brisvel", kAnchoForm1, kAltoForm1, icons);
  if (!window) return nullptr;
  std::unique_ptr<Form1> form(new Form1());
  form->window_ = std::move(window);
  form->frame_ = std::make_unique<Form1Frame>();
  return form;
}

void Form1::Show() { Present(); }

void Form1::SetCaption(std::string_view New_Caption) {
  frame_->SetCaption(New_Caption);
  Present();
}

void Form1::SetProgress(int32_t percent, int64_t kilobytes_per_second) {
  frame_->SetProgress(percent, kilobytes_per_second);
  Present();
}

void Form1::Present() { window_->Present(frame_->Compose()); }

}  // namespace updater
