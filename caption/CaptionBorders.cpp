// The eight 3D border styles, each a list of one-pixel lines drawn in order.
#include <array>
#include <span>

#include "caption/Caption.h"

namespace caption {
namespace {

// A coordinate: k twips from the start (0) or from the far end (W or H) of its axis.
struct Coord {
  bool from_end;
  float k;
  // With an extent of 1500, E(15) gives 1485 and A(15) gives 15, so one table serves every control
  // size.
  float At(float extent) const { return from_end ? extent - k : k; }
};
constexpr Coord A(float k) { return {false, k}; }
constexpr Coord E(float k) { return {true, k}; }

// The x coordinates are resolved against the width and the y coordinates against the height.
struct BorderLine {
  Coord x1, y1, x2, y2;
  Color color;
};

constexpr Color BS = Caption::BS, HL = Caption::HL, DS = Caption::DS, LT = Caption::LT;

// Shadow colours at the top and left with highlights at the right and bottom give a sunken look.
// Order matters where lines cross: the right highlight is drawn after the top line and takes over
// the corner they share.
constexpr BorderLine kStyle1[] = {
    {A(0), A(0), E(0), A(0), BS},     {A(0), A(15), E(0), A(15), DS},
    {A(0), A(0), A(0), E(0), BS},     {A(15), A(15), A(15), E(0), DS},
    {E(15), A(0), E(15), E(0), HL},   {E(30), A(15), E(30), E(0), LT},
    {A(15), E(15), E(15), E(15), HL}, {A(30), E(30), E(30), E(30), LT},
};
// Turns the light round: the highlight is outermost at the top and left, the dark line outermost
// at the right and bottom.
constexpr BorderLine kStyle2[] = {
    {A(0), A(0), E(15), A(0), HL},   {A(0), A(15), E(15), A(15), DS},
    {A(0), A(0), A(0), E(15), HL},   {A(15), A(15), A(15), E(15), DS},
    {E(30), A(0), E(30), E(15), HL}, {E(15), A(0), E(15), E(0), DS},
    {A(0), E(15), E(0), E(15), DS},  {A(30), E(30), E(15), E(30), HL},
};
// Three lines a side. From the edge inwards the top and left run HL, BS, DS, and the right and
// bottom run the same colours in reverse.
constexpr BorderLine kStyle3[] = {
    {A(0), A(0), E(0), A(0), HL},     {A(0), A(15), E(0), A(15), BS},
    {A(0), A(30), E(0), A(30), DS},   {A(0), A(0), A(0), E(0), HL},
    {A(15), A(15), A(15), E(0), BS},  {A(30), A(30), A(30), E(45), DS},
    {E(15), A(0), E(15), E(0), DS},   {E(30), A(15), E(30), E(0), BS},
    {E(45), A(30), E(45), E(0), HL},  {A(0), E(15), E(15), E(15), DS},
    {A(30), E(30), E(30), E(30), BS}, {A(30), E(45), E(45), E(45), HL},
};
constexpr BorderLine kStyle4[] = {
    {A(0), A(0), E(0), A(0), HL},     {A(0), A(15), E(0), A(15), LT},
    {A(0), A(30), E(0), A(30), BS},   {A(0), A(45), E(0), A(45), DS},
    {A(0), A(0), A(0), E(0), HL},     {A(15), A(15), A(15), E(0), LT},
    {A(30), A(30), A(30), E(0), BS},  {A(45), A(45), A(45), E(0), DS},
    {E(15), A(0), E(15), E(0), DS},   {E(30), A(15), E(30), E(0), BS},
    {E(45), A(30), E(45), E(0), LT},  {E(60), A(45), E(60), E(0), HL},
    {A(0), E(15), E(15), E(15), DS},  {A(15), E(30), E(30), E(30), BS},
    {A(30), E(45), E(45), E(45), LT}, {A(45), E(60), E(60), E(60), HL},
};
// One line a side in a single colour, so the frame looks flat.
constexpr BorderLine kStyle5[] = {
    {A(0), A(0), E(0), A(0), DS},
    {A(0), A(0), A(0), E(0), DS},
    {E(15), A(0), E(15), E(0), DS},
    {A(15), E(15), E(15), E(15), DS},
};
// Unlike styles 1 to 4, all four sides use the same colours from the edge inwards, here DS, BS,
// LT; style 7 adds HL as a fourth.
constexpr BorderLine kStyle6[] = {
    {A(0), A(0), E(0), A(0), DS},     {A(0), A(15), E(0), A(15), BS},
    {A(0), A(30), E(0), A(30), LT},   {A(0), A(0), A(0), E(0), DS},
    {A(15), A(15), A(15), E(0), BS},  {A(30), A(30), A(30), E(0), LT},
    {E(15), A(0), E(15), E(0), DS},   {E(30), A(15), E(30), E(0), BS},
    {E(45), A(30), E(45), E(0), LT},  {A(15), E(15), E(15), E(15), DS},
    {A(30), E(30), E(30), E(30), BS}, {A(45), E(45), E(45), E(45), LT},
};
constexpr BorderLine kStyle7[] = {
    {A(0), A(0), E(0), A(0), DS},     {A(0), A(15), E(0), A(15), BS},
    {A(0), A(30), E(0), A(30), LT},   {A(0), A(45), E(0), A(45), HL},
    {A(0), A(0), A(0), E(0), DS},     {A(15), A(15), A(15), E(0), BS},
    {A(30), A(30), A(30), E(0), LT},  {A(45), A(45), A(45), E(0), HL},
    {E(15), A(0), E(15), E(0), DS},   {E(30), A(15), E(30), E(0), BS},
    {E(45), A(30), E(45), E(0), LT},  {E(60), A(45), E(60), E(0), HL},
    {A(15), E(15), E(15), E(15), DS}, {A(30), E(30), E(30), E(30), BS},
    {A(45), E(45), E(45), E(45), LT}, {A(60), E(60), E(60), E(60), HL},
};

// The margin is the depth the lines take up on each side, 15 twips a line: four lines a side give
// 60. The span only views the constant tables above.
struct BorderStyle {
  int32_t margin;
  std::span<const BorderLine> lines;
};

// The index is the value of the Borders property, so the order of the entries must not change. A
// new entry also widens the accepted range, since the checks below use the array's size.
constexpr std::array<BorderStyle, 8> kStyles = {{
    {0, {}},
    {30, kStyle1},
    {30, kStyle2},
    {45, kStyle3},
    {60, kStyle4},
    {15, kStyle5},
    {45, kStyle6},
    {60, kStyle7},
}};

}  // namespace

void Caption::UpdateBorderMargin() {
  // Both ends are tested before the cast; -1 would turn into a huge index.
  if (m_Borders >= 0 && m_Borders < static_cast<int32_t>(kStyles.size())) {
    m_BorderMargin = kStyles[static_cast<size_t>(m_Borders)].margin;
  }
}

// DrawTextRun calls this before placing the text and again after painting, so the border also lies
// over text that runs into it.
void Caption::DrawBorder() {
  const int16_t remembered = surface_.ScaleMode();
  surface_.SetScaleMode(kScaleTwips);
  // Read after the switch to twips because the tables are in twips; in pixels a width of 1500
  // would read as 100.
  const float W = surface_.ScaleWidth();
  const float H = surface_.ScaleHeight();
  if (m_Borders >= 0 && m_Borders < static_cast<int32_t>(kStyles.size())) {
    const BorderStyle& style = kStyles[static_cast<size_t>(m_Borders)];
    // Stores the same margin as UpdateBorderMargin, so layout after a border drawing always uses
    // the style just drawn.
    m_BorderMargin = style.margin;
    for (const BorderLine& l : style.lines) {
      surface_.Line(l.x1.At(W), l.y1.At(H), l.x2.At(W), l.y2.At(H), l.color);
    }
  }
  // Only reached without error: after a failing line the scale stays at twips.
  surface_.SetScaleMode(remembered);
}

}  // namespace caption
