// A readable text form of a property bag, so that a window's stored controls can be kept as a
// text file. One entry a line, in the bag's order:
//
//   Caption = "Buscando actualizaciones"     text, UTF-8; \" \\ \n \r \t and \uXXXX escapes
//   Borders = 5                              integer (decimal, or &H hexadecimal with optional &)
//   AutoSize = True                          Boolean
//   MouseIcon = Nothing                      no object
//   CaptionPicture = Picture 2 1 "FF0000FFFF00FF00"
//                                            width, height, then 8 hex digits per pixel, each
//                                            pixel written as its 0xAABBGGRR number
//   BeginProperty Font                       a font, one field a line, then EndProperty
//      Name = "MS Sans Serif"
//      Size = 9.75
//      Weight = 400
//      Charset = 0
//      Italic = False
//      Underline = False
//      Strikethrough = False
//   EndProperty
//
// Blank lines and lines starting with ' are ignored; key names are matched without regard to case.
//
// A window's stored controls are kept as one such form per control, in order:
//
//   Begin Caption estado
//      _extentx = 6588
//      Caption = "Buscando actualizaciones"
//   End
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "caption/PropertyBag.h"

namespace caption {

// The text form of `bag` (UTF-8, LF line endings).
std::string ToText(const PropertyBag& bag);

// Reads a text form. Fails with a caption::Error (ErrorCode::kSyntax) naming the line when the
// text is not a well-formed bag: unknown syntax, a repeated key, a number out of range, a picture
// whose pixels do not match its size or that is larger than 4096 × 4096, a font size outside
// 0 to 2048 points.
PropertyBag FromText(std::string_view text);

// One stored control of a window: its class, its name and its stored form.
struct StoredControl {
  std::string kind;  // a name such as "Caption"
  std::string name;  // a name such as "estado"
  PropertyBag bag;
};

// The text form of a window's controls, in order. REQUIRES: kind and name are names (letters,
// digits and _, not starting with a digit).
std::string ToText(const std::vector<StoredControl>& controls);

// Reads a window's controls. Fails as FromText does, and also on a line outside a control
// block, a control without End, or two controls of the same name.
std::vector<StoredControl> ControlsFromText(std::string_view text);

}  // namespace caption
