// Any text either fails to parse or parses into a registry whose written form parses back to the
// very same written form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/com/RegistryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  platform::RegistryFile reg;
  if (!reg.Parse(text)) return 0;
  const std::string written = reg.Serialize();
  platform::RegistryFile again;
  if (!again.Parse(written) || again.Serialize() != written) std::abort();
  return 0;
}
