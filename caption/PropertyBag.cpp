#include "caption/PropertyBag.h"

#include <algorithm>
#include <limits>

#include "platform/ui/Error.h"

namespace caption {
namespace {

// Folds only ASCII letters, so the result does not depend on the locale. Names of different length
// are unequal, since both ends are given.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

// Nothing has two forms, the empty alternative and a null picture pointer; the comparison and
// AsPicture treat them alike.
bool IsNothing(const PropertyValue& v) {
  if (std::holds_alternative<std::monostate>(v)) return true;
  const auto* p = std::get_if<PicturePtr>(&v);
  return p && !*p;
}

int64_t AsInt64(const PropertyValue& value, std::string_view key, std::string_view expected) {
  const auto* n = std::get_if<int64_t>(&value);
  if (!n) throw TypeMismatchError(key, expected);
  return *n;
}

}  // namespace

bool SameValue(const PropertyValue& a, const PropertyValue& b) {
  // Must come before the index test, as the two forms of Nothing have different indices. It also
  // guarantees that both pointers below are non-null when they are dereferenced.
  if (IsNothing(a) || IsNothing(b)) return IsNothing(a) && IsNothing(b);
  if (a.index() != b.index()) return false;
  if (const auto* pa = std::get_if<PicturePtr>(&a)) {
    return (*pa)->SameImage(*std::get<PicturePtr>(b));
  }
  return a == b;
}

const PropertyBag::Entry* PropertyBag::Find(std::string_view name) const {
  for (const auto& entry : entries_) {
    if (EqualsIgnoringCase(entry.first, name)) return &entry;
  }
  return nullptr;
}

PropertyValue PropertyBag::ReadProperty(std::string_view name,
                                        const PropertyValue& default_value) const {
  const Entry* entry = Find(name);
  return entry ? entry->second : default_value;
}

void PropertyBag::WriteProperty(std::string_view name, const PropertyValue& value,
                                const PropertyValue& default_value) {
  if (SameValue(value, default_value)) {
    // Removing the key matters when an earlier write stored another value: left in place, that one
    // would be read instead of the default.
    std::erase_if(entries_, [&](const Entry& e) { return EqualsIgnoringCase(e.first, name); });
    return;
  }
  Put(name, value);
}

void PropertyBag::Put(std::string_view name, PropertyValue value) {
  for (auto& entry : entries_) {
    if (EqualsIgnoringCase(entry.first, name)) {
      // An existing entry keeps its place and the spelling of its first write; only the value
      // changes.
      entry.second = std::move(value);
      return;
    }
  }
  entries_.emplace_back(std::string(name), std::move(value));
}

std::u16string AsText(const PropertyValue& value, std::string_view key) {
  const auto* s = std::get_if<std::u16string>(&value);
  if (!s) throw TypeMismatchError(key, "un texto");
  return *s;
}

bool AsBoolean(const PropertyValue& value, std::string_view key) {
  const auto* b = std::get_if<bool>(&value);
  if (!b) throw TypeMismatchError(key, "True o False");
  return *b;
}

int32_t AsLong(const PropertyValue& value, std::string_view key) {
  const int64_t n = AsInt64(value, key, "un número entero");
  if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) {
    throw OverflowError("\"" + std::string(key) + "\" no cabe en 32 bits");
  }
  return static_cast<int32_t>(n);
}

int16_t AsInteger(const PropertyValue& value, std::string_view key) {
  const int64_t n = AsInt64(value, key, "un número entero");
  if (n < std::numeric_limits<int16_t>::min() || n > std::numeric_limits<int16_t>::max()) {
    throw OverflowError("\"" + std::string(key) + "\" no cabe en 16 bits");
  }
  return static_cast<int16_t>(n);
}

Color AsColor(const PropertyValue& value, std::string_view key) {
  const int64_t n = AsInt64(value, key, "un color (número entero)");
  // The range runs from the lowest signed to the highest unsigned 32-bit number. 0x8000000F may
  // arrive as 2147483663 or as -2147483633, and the cast below gives the same bits for both.
  if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<uint32_t>::max()) {
    throw OverflowError("el color \"" + std::string(key) + "\" no cabe en 32 bits");
  }
  return static_cast<Color>(static_cast<uint32_t>(n));
}

StdFont AsFont(const PropertyValue& value, std::string_view key) {
  const auto* f = std::get_if<StdFont>(&value);
  if (!f) throw TypeMismatchError(key, "una fuente");
  return *f;
}

PicturePtr AsPicture(const PropertyValue& value, std::string_view key) {
  if (IsNothing(value)) return nullptr;
  const auto* p = std::get_if<PicturePtr>(&value);
  if (!p) throw TypeMismatchError(key, "una imagen");
  return *p;
}

}  // namespace caption
