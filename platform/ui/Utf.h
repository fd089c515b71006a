// Texts are UTF-8 at the program's edges and UTF-16 inside the control, where a character is one
// 16-bit code unit.
#pragma once

#include <string>
#include <string_view>

namespace caption {

// UTF-8 to UTF-16. Bytes that are not well-formed UTF-8 become U+FFFD each.
std::u16string ToUtf16(std::string_view utf8);

// UTF-16 to UTF-8. A code unit of an unpaired surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view utf16);

}  // namespace caption
