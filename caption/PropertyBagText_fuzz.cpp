// Arbitrary text as a stored form: reading it either fails with a caption::Error or gives a bag
// that a control reads (or refuses with a caption::Error) and writes back to a readable text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "caption/Caption.h"
#include "platform/ui/Error.h"
#include "caption/PropertyBagText.h"
#include "testing/RecordingSurface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The same text as a window's controls: an error or controls that survive their text form.
  try {
    const auto controls = caption::ControlsFromText(text);
    const std::string form = caption::ToText(controls);
    if (caption::ToText(caption::ControlsFromText(form)) != form) __builtin_trap();
  } catch (const caption::Error&) {
  }

  caption::PropertyBag bag;
  try {
    bag = caption::FromText(text);
  } catch (const caption::Error&) {
    return 0;
  }
  // What was read is written back as a text that reads again.
  const std::string again = caption::ToText(bag);
  if (caption::ToText(caption::FromText(again)) != again) __builtin_trap();

  caption::RecordingSurface surface;
  caption::Caption control(surface);
  control.UserControl_InitProperties();
  try {
    control.UserControl_ReadProperties(bag);
  } catch (const caption::Error&) {
  }
  return 0;
}
