// Painting the control.
#include "caption/Caption.h"

namespace caption {

void Caption::Redraw() {
  surface_.Cls();
  if (m_CaptionGradientTyp != 0) DrawGradient();
  if (m_DisplayType >= 0 && m_DisplayType <= 3) DrawBorder();
}

}  // namespace caption
