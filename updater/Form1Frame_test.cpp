// The window's picture without a display: every text the run can show fits its display with its
// outline and shadow, and the progress draws porcentaje, velocidad and barra to its share.
#include "updater/Form1Frame.h"

#include <gtest/gtest.h>

#include "platform/ui/Utf.h"
#include "platform/ui/FontResolver.h"
#include "updater/Form1Controls.h"
#include "updater/StatusDisplay.h"

namespace updater {
namespace {

// Pixels unlike `back`: the text with its outline and shadow (these displays have no gradient).
int Ink(const platform::RasterSurface& s, uint32_t back) {
  int n = 0;
  for (uint32_t p : s.pixels()) n += p != back;
  return n;
}

std::vector<std::string> TextosEstado() {
  std::vector<std::string> t = {"Buscando actualizaciones", "Descargando actualizaciones", "Instalando actualizaciones",
                                "El juego fue actualizado correctamente", "No hay actualizaciones disponibles"};
  for (int n = 1; n <= 50; ++n) {
    for (int i = 1; i <= n; ++i) {
      t.push_back("Descargando " + std::to_string(i) + " de " + std::to_string(n) + " actualizaciones");
    }
  }
  return t;
}

TEST(Form1Frame, EveryTextFitsItsDisplayWithOutlineAndShadow) {
  Form1Frame frame;
  auto fonts = std::make_shared<platform::FontResolver>();
  std::vector<std::pair<std::string, std::vector<std::string>>> cases = {{"estado", TextosEstado()}};
  std::vector<std::string> porcentajes, velocidades;
  for (int p = 0; p <= 100; ++p) porcentajes.push_back(TextoPorcentaje(p));
  for (int64_t v : {0, 7, 42, 512, 9999, 123456, 9876543}) velocidades.push_back(TextoVelocidad(v));
  cases.emplace_back("porcentaje", porcentajes);
  cases.emplace_back("velocidad", velocidades);

  constexpr int kMargen = 10;  // pixels around the display in the unbounded drawing
  for (const auto& [name, texts] : cases) {
    caption::StoredControl stored;
    for (caption::StoredControl& c : ControlesForm1()) {
      if (c.name == name) stored = c;
    }
    for (const std::string& text : texts) {
      frame.Control(name).LetCaption(caption::ToUtf16(text));
      const platform::RasterSurface& shown = frame.Surface(name);
      // The same control with room to spare on every side, its text placed the same way.
      platform::RasterSurface wide(1, 1, 0, fonts);
      caption::Caption control(wide);
      control.UserControl_ReadProperties(stored.bag);
      control.LetAutoSize(false);
      wide.Size(static_cast<float>((shown.pixel_width() + 2 * kMargen) * 15),
                static_cast<float>((shown.pixel_height() + 2 * kMargen) * 15));
      control.LetCaption(caption::ToUtf16(text));
      const uint32_t back = wide.PixelAt(0, 0);
      EXPECT_EQ(Ink(shown, back), Ink(wide, back)) << name << " cuts \"" << text << "\"";
    }
  }
}

TEST(Form1Frame, ProgressDrawsThePercentageTheSpeedAndTheBarToItsShare) {
  Form1Frame frame;
  // Before the first download: the stored texts and the whole bar.
  EXPECT_EQ(caption::ToUtf8(frame.Control("porcentaje").GetCaption()), "100%");
  EXPECT_EQ(caption::ToUtf8(frame.Control("velocidad").GetCaption()), "Velocidad: 0 kb/s");
  const int barra_ancho = frame.Surface("barra").pixel_width();
  ASSERT_EQ(barra_ancho, 209);
  EXPECT_EQ(frame.BarraShownWidth(), barra_ancho);
  const caption::StdPicture whole = frame.Compose();

  frame.SetProgress(37, 1234);
  EXPECT_EQ(caption::ToUtf8(frame.Control("porcentaje").GetCaption()), "37%");
  EXPECT_EQ(caption::ToUtf8(frame.Control("velocidad").GetCaption()), "Velocidad: 1234 kb/s");
  EXPECT_EQ(frame.BarraShownWidth(), 209 * 37 / 100);
  const caption::StdPicture part = frame.Compose();
  const int left = frame.Left("barra"), top = frame.Top("barra");
  auto at = [](const caption::StdPicture& p, int x, int y) { return p.Pixels[static_cast<size_t>(y * p.Width + x)]; };
  for (int y = top + 1; y < top + 16; ++y) {
    // Inside the shown share the bar is as before; past it, right of porcentaje, the artwork shows.
    EXPECT_EQ(at(part, left + 5, y), at(whole, left + 5, y));
    EXPECT_EQ(at(part, left + 76, y), at(whole, left + 76, y));
    EXPECT_NE(at(part, left + 200, y), at(whole, left + 200, y));
  }
  frame.SetProgress(0, 0);
  EXPECT_EQ(frame.BarraShownWidth(), 0);
  frame.SetProgress(140, 0);
  EXPECT_EQ(frame.BarraShownWidth(), barra_ancho);
  EXPECT_EQ(caption::ToUtf8(frame.Control("porcentaje").GetCaption()), "100%");
}

}  // namespace
}  // namespace updater
