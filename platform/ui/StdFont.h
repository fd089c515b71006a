// A font object as the control and its stored form see it. Shared by reference: assigning a font
// to a control hands it the same object, as the container's font objects are.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace caption {

struct StdFont {
  std::string Name = "MS Sans Serif";  // family name, UTF-8
  double Size = 8.25;                  // points
  int16_t Weight = 400;                // 400 regular, 700 bold
  int16_t Charset = 0;
  bool Italic = false;
  bool Underline = false;
  bool Strikethrough = false;

  bool operator==(const StdFont&) const = default;
};

using FontPtr = std::shared_ptr<StdFont>;

}  // namespace caption
