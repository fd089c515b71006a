// The stored form of a control: named values, names matched without regard to case, kept in the
// order they were first written. A value equal to its default is not stored, so a reader finds
// the default wherever a key is missing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/StdFont.h"
#include "platform/ui/StdPicture.h"

namespace caption {

// Nothing (no object), a Boolean, an integer, a text, a font or a picture.
using PropertyValue =
    std::variant<std::monostate, bool, int64_t, std::u16string, StdFont, PicturePtr>;

// Equal kind and value; pictures compare by size and pixels, a null picture equals Nothing.
bool SameValue(const PropertyValue& a, const PropertyValue& b);

class PropertyBag {
 public:
  using Entry = std::pair<std::string, PropertyValue>;

  // The value stored under `name`, or `default_value` when there is none.
  PropertyValue ReadProperty(std::string_view name, const PropertyValue& default_value) const;
  // Stores `value` under `name`; a value equal to `default_value` removes the key instead.
  void WriteProperty(std::string_view name, const PropertyValue& value,
                     const PropertyValue& default_value);
  // Stores `value` under `name` whatever it is (for readers of a saved form).
  void Put(std::string_view name, PropertyValue value);
  // True when `name` is stored.
  bool Contains(std::string_view name) const { return Find(name) != nullptr; }

  // Stored entries, in the order they were first written.
  const std::vector<Entry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }

 private:
  const Entry* Find(std::string_view name) const;
  std::vector<Entry> entries_;
};

// Conversions of a read value to a field's type. Each fails with a type-mismatch error naming
// `key` when the value is of another kind, and with an overflow error when an integer does not fit.
std::u16string AsText(const PropertyValue& value, std::string_view key);
bool AsBoolean(const PropertyValue& value, std::string_view key);
int32_t AsLong(const PropertyValue& value, std::string_view key);
int16_t AsInteger(const PropertyValue& value, std::string_view key);
// Accepts the signed and the unsigned reading of 32 bits (0x8000000F may be stored negative).
Color AsColor(const PropertyValue& value, std::string_view key);
StdFont AsFont(const PropertyValue& value, std::string_view key);
// Nothing gives null.
PicturePtr AsPicture(const PropertyValue& value, std::string_view key);

}  // namespace caption
