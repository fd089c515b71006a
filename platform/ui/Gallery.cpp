// caption-gallery OUTPUT.png: renders one sheet of Caption controls in every look (borders,
// gradients, display types, alignments, outline and shadow, disabled, see-through, picture) so
// that people can choose one. Needs no display.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "caption/Caption.h"
#include "platform/ui/Error.h"
#include "platform/ui/Utf.h"
#include "platform/ui/FontResolver.h"
#include "platform/ui/PictureFile.h"
#include "platform/ui/RasterSurface.h"

namespace {

using caption::Caption;
using caption::RGB;

// Sheet size in pixels. Draw places its rows at fixed offsets that must stay inside it: the last
// row starts at y = 566 and its 36-pixel cells end at 566 + 22 + 36 = 624.
constexpr int kSheetWidth = 1000;
constexpr int kSheetHeight = 720;
constexpr uint32_t kSheetColour = 0xFF342C28u;  // dark slate (0xAABBGGRR)

// Holds the page that the controls are composed onto. Drawing order matters: a background such as
// Stripes has to be on the page before the controls that let it show through.
class Sheet {
 public:
  Sheet() : fonts_(std::make_shared<platform::FontResolver>()) {
    page_.Width = kSheetWidth;
    page_.Height = kSheetHeight;
    // Pixels are stored row by row without padding, so (x, y) is at y * kSheetWidth + x.
    page_.Pixels.assign(static_cast<size_t>(kSheetWidth * kSheetHeight), kSheetColour);
  }

  // A control of w × h pixels at (x, y), set up by `setup` after InitProperties.
  void Place(int x, int y, int w, int h, const std::function<void(Caption&)>& setup) {
    // The surface is sized in twips, 15 to a pixel: a 112-pixel cell is 1680 twips wide. It is
    // declared before the control, which refers to it, and so outlives it.
    platform::RasterSurface surface(static_cast<float>(w * 15), static_cast<float>(h * 15), 0,
                                    fonts_);
    Caption control(surface);
    control.UserControl_InitProperties();
    setup(control);
    // Composed only after `setup` has run, so the page receives the finished look. Surface and
    // control then end with this call; only the pixels on the page remain.
    surface.ComposeOnto(page_, x, y);
  }

  // A heading or a cell's name: light, plain, see-through text that fits itself.
  void Label(int x, int y, const std::string& text, bool heading = false) {
    // The 1 × 1 size is just a start: AutoSize, switched on below, grows the control to its text.
    Place(x, y, 1, 1, [&](Caption& c) {
      auto font = c.GetFont();
      font->Weight = heading ? 700 : 400;
      font->Size = heading ? 9.75 : 8.25;
      c.SetFont(font);
      c.LetCaptionOutlined(false);
      c.LetCaptionShadowed(false);
      c.LetCaptionINColor(heading ? RGB(255, 214, 120) : RGB(220, 220, 220));
      c.LetAutoSize(true);
      c.LetCaption(caption::ToUtf16(text));
    });
  }

  // Diagonal stripes behind the see-through examples.
  void Stripes(int x, int y, int w, int h) {
    // Writes straight into the page with no clipping, so the rectangle must lie within the sheet.
    for (int py = y; py < y + h; ++py) {
      for (int px = x; px < x + w; ++px) {
        // px + py is constant along a diagonal, and dividing by 6 makes bands 6 pixels wide: sums
        // 0 to 5 take the first colour, 6 to 11 the second, 12 to 17 the first again.
        const bool a = ((px + py) / 6) % 2 == 0;
        page_.Pixels[static_cast<size_t>(py * kSheetWidth + px)] = a ? 0xFF3C8CDCu : 0xFF5A3214u;
      }
    }
  }

  void Save(const char* path) const { platform::SavePng(page_, path); }

 private:
  // One resolver shared by the surfaces of the sheet, so the font configuration is loaded once and
  // faces already found come from its cache.
  std::shared_ptr<platform::FontResolver> fonts_;
  caption::StdPicture page_;
};

// A 16 × 16 gem: a diamond shaded from gold to red, clear outside.
caption::PicturePtr Gem() {
  // Starts with alpha 0 everywhere, so pixels skipped below stay clear.
  std::vector<uint32_t> pixels(256, 0);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // Distance from the centre in half pixels: doubling keeps the centre, 7.5, a whole number.
      // Pixel (7, 7) gives 1 + 1 = 2, while (0, 7) gives 15 + 1 = 16 and is left out.
      const int d = std::abs(2 * x - 15) + std::abs(2 * y - 15);
      if (d > 15) continue;
      // Green fades with distance, from 220 - 2 * 12 = 196 at the centre to 220 - 14 * 12 = 52 at
      // the rim, while red stays at 250. The cut at 15 keeps the value from going negative.
      const auto g = static_cast<uint32_t>(220 - d * 12);
      pixels[static_cast<size_t>(y * 16 + x)] = 0xFF000000u | (40u << 16) | (g << 8) | 250u;
    }
  }
  return caption::MakePicture(16, 16, std::move(pixels));
}

// Draws the rows from top to bottom, with `y` as the top of the current row's heading. The lambdas
// capture locals and loop counters by reference, which works because Place calls them before it
// returns.
void Draw(Sheet& sheet) {
  int y = 12;
  sheet.Label(12, y, "Caption: galería de estilos", true);

  y += 30;
  sheet.Label(12, y, "Bordes (Borders 0 a 7)", true);
  for (int style = 0; style < 8; ++style) {
    sheet.Place(12 + style * 122, y + 22, 112, 40, [&](Caption& c) {
      c.LetTransparent(false);
      c.LetCaptionAligmend(1);
      c.LetBorders(style);
      c.LetCaption(u"Borde " + caption::ToUtf16(std::to_string(style)));
    });
  }

  y += 76;
  sheet.Label(12, y, "Degradados (CaptionGradientTyp, CaptionGradientchangeColor)", true);
  const char* gradient_names[] = {"Izquierda a derecha", "Izquierda a derecha, invertido",
                                  "Arriba abajo", "Arriba abajo, invertido"};
  for (int i = 0; i < 4; ++i) {
    sheet.Place(12 + i * 245, y + 22, 235, 40, [&](Caption& c) {
      c.LetTransparent(false);
      c.LetBorders(1);
      // 33023 is 0x0080FF, orange (255, 128, 0), and 4210816 is 0x404080, a dull red (128, 64,
      // 64), with red in the low byte.
      c.LetCaptionGradientStart(33023);
      c.LetCaptionGradientEnds(4210816);
      // The index encodes both settings: 0 and 1 use type 1, 2 and 3 type 2, and the odd ones swap
      // the colours. The order must match gradient_names.
      c.LetCaptionGradientTyp(i < 2 ? 1 : 2);
      c.LetCaptionGradientchangeColor(i % 2 == 1);
      c.LetCaptionAligmend(1);
      c.LetCaption(caption::ToUtf16(gradient_names[i]));
    });
  }

  y += 76;
  sheet.Label(12, y, "Tipos de presentación (DisplayType 0 a 3, 5)", true);
  const char* type_names[] = {"0: una línea", "1: invertida", "2: vertical",
                              "3: vertical invertida", "5: solo fondo"};
  // Parallel to type_names, so an entry added to one needs its partner in the other and a higher
  // loop limit.
  const int types[] = {0, 1, 2, 3, 5};
  for (int i = 0; i < 5; ++i) {
    sheet.Label(12 + i * 196, y + 20, type_names[i]);
    sheet.Place(12 + i * 196, y + 38, 186, 70, [&](Caption& c) {
      c.LetTransparent(false);
      c.LetBorders(5);
      c.LetCaptionGradientStart(RGB(90, 110, 160));
      c.LetCaptionGradientEnds(RGB(20, 30, 60));
      c.LetCaptionGradientTyp(2);
      c.LetCaptionAligmend(1);
      c.LetDisplayType(types[i]);
      // The two vertical types get a short text, as the cell is only 70 pixels high.
      c.LetCaption(types[i] >= 2 && types[i] <= 3 ? u"Abc" : u"Valdoria");
    });
  }

  y += 120;
  sheet.Label(12, y, "Alineación (CaptionAligmend 0, 1, 2; con y sin sombra)", true);
  const char* align_names[] = {"Izquierda", "Centro", "Derecha"};
  for (int i = 0; i < 6; ++i) {
    sheet.Place(12 + i * 163, y + 22, 155, 36, [&](Caption& c) {
      c.LetTransparent(false);
      c.LetBorders(1);
      // Cells 0 to 2 go through the alignments without shadow, 3 to 5 repeat them with it: cell 4
      // is centred and shadowed.
      c.LetCaptionShadowed(i >= 3);
      c.LetCaptionAligmend(i % 3);
      c.LetCaption(caption::ToUtf16(align_names[i % 3]));
    });
  }

  y += 72;
  sheet.Label(12, y, "Contorno y sombra (CaptionOutlined, CaptionShadowed, Enabled)", true);
  struct Look {
    const char* name;
    bool outlined, shadowed, enabled;
  };
  const Look looks[] = {{"Contorno y sombra", true, true, true},
                        {"Solo contorno", true, false, true},
                        {"Solo sombra", false, true, true},
                        {"Sin efectos", false, false, true},
                        {"Deshabilitado", true, true, false}};
  for (int i = 0; i < 5; ++i) {
    sheet.Place(12 + i * 196, y + 22, 186, 44, [&](Caption& c) {
      auto font = c.GetFont();
      font->Size = 12;
      font->Weight = 700;
      c.SetFont(font);
      c.LetTransparent(false);
      c.LetBorders(3);
      c.LetCaptionOUTColor(RGB(30, 30, 90));
      c.LetCaptionINColor(RGB(255, 230, 140));
      c.LetCaptionOutlined(looks[i].outlined);
      c.LetCaptionShadowed(looks[i].shadowed);
      c.LetEnabled(looks[i].enabled);
      c.LetCaptionAligmend(1);
      c.LetCaption(caption::ToUtf16(looks[i].name));
    });
  }

  y += 80;
  sheet.Label(12, y, "Fondo transparente sobre la ventana (Transparent, CaptionTransparent)", true);
  // The band spans x 12 to 988 and has a margin of 8 pixels above and below the cells, so stripes
  // also show around the opaque one.
  sheet.Stripes(12, y + 22, 976, 64);
  const char* see_names[] = {"Transparente", "Letras huecas", "Opaco"};
  for (int i = 0; i < 3; ++i) {
    sheet.Place(24 + i * 322, y + 30, 300, 48, [&](Caption& c) {
      auto font = c.GetFont();
      font->Size = 18;
      font->Weight = 700;
      c.SetFont(font);
      // Cell 0 has only a clear background, cell 1 also sets CaptionTransparent, and cell 2 sets
      // neither, for comparison.
      c.LetTransparent(i < 2);
      c.LetCaptionTransparent(i == 1);
      c.LetCaptionAligmend(1);
      c.LetCaption(caption::ToUtf16(see_names[i]));
    });
  }

  y += 100;
  sheet.Label(12, y, "Con imagen (CaptionPicture) y ajuste automático (AutoSize)", true);
  const caption::PicturePtr gem = Gem();
  for (int i = 0; i < 3; ++i) {
    sheet.Place(12 + i * 200, y + 22, 190, 36, [&](Caption& c) {
      c.LetTransparent(false);
      c.LetBorders(6);
      c.LetCaptionAligmend(i);
      c.SetCaptionPicture(gem);
      c.LetCaption(caption::ToUtf16(align_names[i]));
    });
  }
  // AutoSize cells start at 1 × 1 as well; their x positions leave room for the width they grow
  // to.
  sheet.Place(612, y + 22, 1, 1, [&](Caption& c) {
    c.LetTransparent(false);
    c.LetBorders(1);
    c.SetCaptionPicture(gem);
    c.LetAutoSize(true);
    c.LetCaption(u"Ajuste automático");
  });
  sheet.Place(820, y + 22, 1, 1, [&](Caption& c) {
    c.LetTransparent(false);
    c.LetBorders(1);
    c.LetCaptionGradientStart(RGB(90, 110, 160));
    c.LetCaptionGradientEnds(RGB(20, 30, 60));
    c.LetCaptionGradientTyp(2);
    c.LetAutoSize(true);
    c.LetCaption(u"Vertical");
    c.LetDisplayVertikal(true);
  });
}

}  // namespace

// Exit status 2 means wrong usage, 1 a failure while drawing or saving, 0 success; Gallery_test
// checks these numbers.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Uso: caption-gallery SALIDA.png\n");
    return 2;
  }
  // The sheet is built inside the try, so a font configuration that cannot be loaded is reported
  // like a failed save.
  try {
    Sheet sheet;
    Draw(sheet);
    sheet.Save(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "caption-gallery: %s\n", e.what());
    return 1;
  }
  return 0;
}
