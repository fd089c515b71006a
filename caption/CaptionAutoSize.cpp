// Measuring the caption and fitting the control to its content.
#include "caption/Caption.h"

namespace caption {

void Caption::MeasureVertical() {
  m_VerticalMaxWidth = 0;
  m_VerticalTotalHeight = 0;
  if (!m_DisplayVertikal) return;
  for (char16_t c : m_Caption) {
    const std::u16string_view one(&c, 1);
    m_VerticalTotalHeight += surface_.TextHeight(one);
    const float width = surface_.TextWidth(one);
    if (m_VerticalMaxWidth < width) m_VerticalMaxWidth = width;
  }
}

void Caption::FitToContent() {
  MeasureVertical();
  if (!m_AutoSize) return;
  m_SizingInProgress = true;
  try {
    const float TW = surface_.TextWidth(m_Caption);
    const float TH = surface_.TextHeight(m_Caption);
    const auto m = static_cast<float>(m_BorderMargin);
    const auto p = static_cast<float>(m_OutlinePad);
    float PW = 0, PH = 0, DH = 0;
    if (PicturePresent()) {
      PW = surface_.IconIm().Width;
      PH = surface_.IconIm().Height;
      DH = PH - TH + (m_CaptionShadowed ? 45.0f : 0.0f);
    }
    if (!m_DisplayVertikal) {
      surface_.Size(TW + 2 * m + p + PW, TH + 2 * m + p + DH);
    } else {
      // The picture sits at the left margin and moves every character right by its width.
      surface_.Size(m_VerticalMaxWidth + 2 * m + 2 * p + PW,
                    m_VerticalTotalHeight + 2 * m + p + PH);
    }
  } catch (...) {
    m_SizingInProgress = false;
    throw;
  }
  m_SizingInProgress = false;
}

}  // namespace caption
