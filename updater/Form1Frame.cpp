#include "updater/Form1Frame.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <stdexcept>

#include "caption/PropertyBag.h"
#include "caption/Units.h"
#include "platform/ui/Utf.h"
#include "platform/ui/FontResolver.h"
#include "platform/ui/PictureFile.h"
#include "updater/Form1Controls.h"
#include "updater/StatusDisplay.h"

extern const std::span<const std::byte> kBackgroundJpg;

namespace updater {
namespace {

constexpr int kTwipsPorPixel = 15;

// porcentaje lies over the middle of barra and must show on it, so barra is drawn first.
constexpr std::string_view kOrdenDeDibujo[] = {"barra", "velocidad", "estado", "porcentaje"};

int32_t Twips(const caption::PropertyBag& bag, std::string_view key) {
  return caption::AsLong(bag.ReadProperty(key, int64_t{0}), key);
}

}  // namespace

Form1Frame::Form1Frame() {
  background_ = platform::LoadPicture(kBackgroundJpg, "background.jpg");
  // One font configuration for all four displays: loading it is the slow part of the first text.
  auto fonts = std::make_shared<platform::FontResolver>();
  int32_t hwnd = 1;
  for (caption::StoredControl& stored : ControlesForm1()) {
    Display d;
    d.name = stored.name;
    d.left_px = Twips(stored.bag, "left") / kTwipsPorPixel;
    d.top_px = Twips(stored.bag, "top") / kTwipsPorPixel;
    // The extents are stored in HIMETRIC, unlike left and top, and must become twips, the unit in
    // which the surface takes its size.
    const float width = caption::HimetricToTwips(Twips(stored.bag, "_extentx"));
    const float height = caption::HimetricToTwips(Twips(stored.bag, "_extenty"));
    d.surface = std::make_unique<platform::RasterSurface>(width, height, hwnd++, fonts);
    // The control is built on this very surface. Both are held by pointer, so moving the Display
    // into the vector leaves the surface at its address.
    d.control = std::make_unique<caption::Caption>(*d.surface);
    d.control->UserControl_ReadProperties(stored.bag);
    d.control->UserControl_Show();
    displays_.push_back(std::move(d));
  }
  for (Display& d : displays_) d.control->Refresh();
  // The whole bar shows until the first SetProgress.
  barra_shown_px_ = Named("barra").surface->pixel_width();
}

Form1Frame::Display& Form1Frame::Named(std::string_view name) {
  for (Display& d : displays_) {
    if (d.name == name) return d;
  }
  throw std::logic_error("Form1 has no display " + std::string(name));
}

void Form1Frame::SetCaption(std::string_view New_Caption) {
  Named("estado").control->LetCaption(caption::ToUtf16(New_Caption));
}

void Form1Frame::SetProgress(int32_t percent, int64_t kilobytes_per_second) {
  percent = std::clamp(percent, 0, 100);
  Named("porcentaje").control->LetCaption(caption::ToUtf16(TextoPorcentaje(percent)));
  Named("velocidad").control->LetCaption(caption::ToUtf16(TextoVelocidad(kilobytes_per_second)));
  // Multiplying first keeps the share in whole numbers: 209 * 37 / 100 is 77, while 37 / 100 alone
  // would be 0.
  barra_shown_px_ = Named("barra").surface->pixel_width() * percent / 100;
}

const caption::StdPicture& Form1Frame::Compose() {
  // The artwork is drawn unscaled from the top-left corner and overhangs the client area.
  frame_.Width = kAnchoForm1;
  frame_.Height = kAltoForm1;
  // Opaque black wipes the previous picture and remains wherever the artwork is smaller than the
  // client area.
  frame_.Pixels.assign(static_cast<size_t>(kAnchoForm1) * kAltoForm1, 0xFF000000u);
  for (int y = 0; y < kAltoForm1 && y < background_->Height; ++y) {
    for (int x = 0; x < kAnchoForm1 && x < background_->Width; ++x) {
      // The two pictures have rows of different length, so each index uses its own width.
      frame_.Pixels[static_cast<size_t>(y) * kAnchoForm1 + static_cast<size_t>(x)] =
          background_->Pixels[static_cast<size_t>(y) * static_cast<size_t>(background_->Width) + static_cast<size_t>(x)];
    }
  }
  for (std::string_view name : kOrdenDeDibujo) {
    Display& d = Named(name);
    // Only barra is cut to its progress; the other displays are laid on at full width.
    d.surface->ComposeOnto(frame_, d.left_px, d.top_px, name == "barra" ? barra_shown_px_ : d.surface->pixel_width());
  }
  return frame_;
}

}  // namespace updater
