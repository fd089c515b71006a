// Arbitrary bytes as an INI file, and an arbitrary write into it: after a successful write the key
// reads back as written (blanks stripped) and every other key reads as before; a refused write
// changes nothing.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/os/CaseInsensitivePath.h"
#include "platform/ini/ProfileText.h"

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Takes the text up to the next 0x01 byte as one argument.
std::string Next(std::string_view& in) {
  size_t cut = in.find('\x01');
  std::string part(in.substr(0, cut));
  in.remove_prefix(cut == std::string_view::npos ? in.size() : cut + 1);
  return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::string section = Next(in), key = Next(in), value = Next(in);
  platform::ProfileText text{std::string(in)};
  const platform::ProfileText before = text;

  if (!text.Set(section, key, value)) {
    if (text.bytes() != before.bytes()) std::abort();
    return 0;
  }
  auto got = text.Get(section, key);
  if (!got || *got != Trim(value)) std::abort();
  for (const auto& e : before.Entries()) {
    if (platform::EqualsIgnoringCase(Trim(e.section), Trim(section)) &&
        platform::EqualsIgnoringCase(Trim(e.key), Trim(key))) {
      continue;
    }
    if (text.Get(e.section, e.key) != before.Get(e.section, e.key)) std::abort();
  }
  return 0;
}
