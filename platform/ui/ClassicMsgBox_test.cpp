// The message box as drawn, without a display: the whole text in lines that fit, the icon, the
// buttons, and what keys and clicks answer.
#include "platform/ui/ClassicMsgBox.h"

#include <gtest/gtest.h>

#include "platform/ui/Utf.h"
#include "platform/ui/FontResolver.h"
#include "platform/ui/MsgBox.h"

namespace platform {
namespace {

constexpr const char* kPregunta = "La descarga se realizó exitosamente. ¿Desea ejecutar Valdoria ahora mismo?";

// Pixels are stored row after row: in a picture 100 wide, (3, 2) is pixel 203.
uint32_t At(const caption::StdPicture& p, int x, int y) { return p.Pixels[static_cast<size_t>(y * p.Width + x)]; }
// The mask drops the alpha byte. Other black pixels count too, such as a button's focus frame, so
// callers must choose the area they scan.
bool IsText(uint32_t pixel) { return (pixel & 0xFFFFFF) == 0; }

// The first and last columns of black text pixels in the rows of line `i`, or (-1, -1).
std::pair<int, int> InkColumns(const caption::StdPicture& p, ClassicMsgBox& box, size_t i) {
  int first = -1, last = -1;
  const int top = box.text_top() + static_cast<int>(i) * box.line_height();
  for (int y = top; y < top + box.line_height(); ++y) {
    // Stops short of the box's right edge, whose shadow lines are not text.
    for (int x = box.text_left(); x < box.width() - 4; ++x) {
      if (IsText(At(p, x, y))) {
        if (first < 0 || x < first) first = x;
        last = std::max(last, x);
      }
    }
  }
  return {first, last};
}

std::u16string Joined(const std::vector<std::u16string>& lines, char16_t between) {
  std::u16string all;
  // No separator is added while the result is still empty, so empty lines at the start leave no
  // trace.
  for (const std::u16string& l : lines) all += (all.empty() ? u"" : std::u16string(1, between)) + l;
  return all;
}

TEST(ClassicMsgBox, DrawsTheWholeTextTheIconAndTheButtons) {
  auto fonts = std::make_shared<FontResolver>();
  struct Case {
    std::string text;
    int32_t style;
    std::vector<std::u16string> labels;
    // In the picture's 0xAABBGGRR order 0xFFFF0000 is opaque blue and 0xFF0000FF opaque red.
    uint32_t icon_colour;  // a pixel of the icon's own colour, 0 for none
  };
  // Without a space in it, this makes a word that Wrap has to break between letters.
  const std::string url(300, 'x');
  const Case cases[] = {
      {kPregunta, kMsgBoxYesNo | kMsgBoxInformation, {u"Sí", u"No"}, 0xFFFF0000u},
      {"No hay actualizaciones disponibles en el Brisvel. Consulte la página oficial en www.valdoria.example .",
       kMsgBoxInformation, {u"Aceptar"}, 0xFFFF0000u},
      {"No se pudieron descargar las actualizaciones: http://h/" + url + " (el servidor respondió con el estado HTTP 404). "
       "No se instaló nada; se volverá a intentar en el próximo inicio.",
       kMsgBoxCritical, {u"Aceptar"}, 0xFF0000FFu},
      {"Primera línea\nsegunda línea", kMsgBoxOkOnly, {u"Aceptar"}, 0},
  };
  for (const Case& c : cases) {
    ClassicMsgBox box(c.text, c.style, 800, 600, fonts);
    SCOPED_TRACE(c.text);
    EXPECT_LE(box.width(), 800);
    EXPECT_LE(box.height(), 600);
    // Every character of the text is on some line, in order; only line breaks went.
    std::u16string expected = caption::ToUtf16(c.text);
    std::u16string got = Joined(box.lines(), u'\n');
    // Spaces and line feeds go from both sides because Wrap drops the space at which it breaks a
    // line, and Joined puts a line feed even where a word was broken in the middle.
    std::erase(expected, u' '), std::erase(expected, u'\n'), std::erase(got, u' '), std::erase(got, u'\n');
    EXPECT_EQ(got, expected);
    const caption::PicturePtr shot = box.Draw();
    // Stops the test on a mismatch, since At finds each row by the picture's width while the loops
    // run over the box's.
    ASSERT_EQ(shot->Width, box.width());
    for (size_t i = 0; i < box.lines().size(); ++i) {
      // Each line is drawn whole: its ink runs from its first to its last letter.
      const int width = box.LineWidth(box.lines()[i]);
      // The layout leaves a margin of 11 and an edge of 2 to the right of the widest line, so this
      // holds with 2 pixels to spare.
      EXPECT_LE(box.text_left() + width, box.width() - 11);
      auto [first, last] = InkColumns(*shot, box, i);
      // The slack here and below allows for the blank columns a letter may have at its sides. A
      // line without any ink gives (-1, -1), which passes this check but fails the next.
      EXPECT_LE(first, box.text_left() + 2) << "line " << i;
      EXPECT_GE(last, box.text_left() + width - 3) << "line " << i;
    }
    EXPECT_EQ(box.has_icon(), c.icon_colour != 0);
    if (box.has_icon()) {
      int own = 0;
      for (int y = box.icon_top(); y < box.icon_top() + 32; ++y) {
        // Only exact matches count, so pixels of blended or other colours add nothing; 40 of the
        // 1024 are enough to show that the icon is there.
        for (int x = box.icon_left(); x < box.icon_left() + 32; ++x) own += At(*shot, x, y) == c.icon_colour;
      }
      EXPECT_GT(own, 40) << "no icon";
    }
    ASSERT_EQ(box.buttons().size(), c.labels.size());
    for (size_t i = 0; i < c.labels.size(); ++i) {
      const ClassicMsgBox::Button& b = box.buttons()[i];
      EXPECT_EQ(b.label, c.labels[i]);
      EXPECT_GE(b.x, 0);
      EXPECT_LE(b.x + b.width, box.width());
      EXPECT_LE(b.y + b.height, box.height());
      // The label is drawn inside the button, as wide as it measures.
      int first = -1, last = -1;
      // The dotted focus rectangle lies 4 pixels inside the button; starting at 5 keeps its black
      // dots from being taken for the label.
      for (int y = b.y + 5; y < b.y + b.height - 5; ++y) {
        for (int x = b.x + 5; x < b.x + b.width - 5; ++x) {
          if (IsText(At(*shot, x, y))) first = first < 0 ? x : std::min(first, x), last = std::max(last, x);
        }
      }
      EXPECT_GE(last - first + 1, box.LineWidth(b.label) - 2) << caption::ToUtf8(b.label);
    }
  }
}

TEST(ClassicMsgBox, ATextTooLongForTheScreenIsCutWithAnEllipsis) {
  std::string text;
  // The fixed parts take 4 + 22 + 14 + 23 = 63 of the 200 pixels, leaving 137 for lines, far too
  // few for 400 words even at the wider wrap.
  for (int i = 0; i < 400; ++i) text += "palabra ";
  ClassicMsgBox box(text, kMsgBoxCritical, 640, 200);
  EXPECT_LE(box.height(), 200);
  EXPECT_LE(box.width(), 640);
  EXPECT_EQ(box.lines().back().back(), u'…');
}

// One box serves the whole Yes/No sequence, so each step starts from the focus the one before
// left. An answer does not close or reset the box.
TEST(ClassicMsgBox, KeysAndClicksAnswer) {
  ClassicMsgBox yes_no(kPregunta, kMsgBoxYesNo | kMsgBoxInformation, 800, 600);
  EXPECT_EQ(yes_no.OnKey(ClassicMsgBox::Key::kReturn), kMsgBoxYes);
  EXPECT_EQ(yes_no.OnKey(ClassicMsgBox::Key::kEscape), kMsgBoxNo);
  EXPECT_EQ(yes_no.OnKey(ClassicMsgBox::Key::kNext), std::nullopt);
  EXPECT_EQ(yes_no.focus(), 1);
  EXPECT_EQ(yes_no.OnKey(ClassicMsgBox::Key::kSpace), kMsgBoxNo);
  EXPECT_EQ(yes_no.OnKey(ClassicMsgBox::Key::kPrevious), std::nullopt);
  EXPECT_EQ(yes_no.OnKey(ClassicMsgBox::Key::kReturn), kMsgBoxYes);

  const ClassicMsgBox::Button no = yes_no.buttons()[1];
  const ClassicMsgBox::Button yes = yes_no.buttons()[0];
  yes_no.OnMouseDown(no.x + 3, no.y + 3);
  EXPECT_EQ(yes_no.OnMouseUp(no.x + 10, no.y + 10), kMsgBoxNo);
  // Released away from the button it went down on: nothing.
  yes_no.OnMouseDown(no.x + 3, no.y + 3);
  EXPECT_EQ(yes_no.OnMouseUp(yes.x + 3, yes.y + 3), std::nullopt);
  // The first release already cleared the press, so a second one has nothing to answer.
  EXPECT_EQ(yes_no.OnMouseUp(yes.x + 3, yes.y + 3), std::nullopt);
  // This point is on the raised edge, off every button: ButtonAt gives -1 both times, and that
  // must not count as a match.
  yes_no.OnMouseDown(1, 1);
  EXPECT_EQ(yes_no.OnMouseUp(1, 1), std::nullopt);

  // A single button is both the focused one and the last, so Return and Escape give the same
  // answer.
  ClassicMsgBox ok("Hecho", kMsgBoxInformation, 800, 600);
  EXPECT_EQ(ok.OnKey(ClassicMsgBox::Key::kEscape), kMsgBoxOk);
  EXPECT_EQ(ok.OnKey(ClassicMsgBox::Key::kReturn), kMsgBoxOk);
  EXPECT_EQ(ok.EscapeAnswer(), kMsgBoxOk);
}

}  // namespace
}  // namespace platform
