// Arbitrary text as a number: a value or an overflow failure, never a crash; and the reading
// ignores spaces, tabs and line feeds wherever they stand.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "updater/ErrorActualizacion.h"
#include "updater/NumberReading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string spaced;
  for (char c : text) {
    spaced += c;
    spaced += (c & 1) ? ' ' : '\n';
  }
  double v = 0, w = 0;
  bool failed = false, spaced_failed = false;
  try {
    v = updater::Val(text);
  } catch (const updater::ErrorActualizacion&) {
    failed = true;
  }
  try {
    w = updater::Val(spaced);
  } catch (const updater::ErrorActualizacion&) {
    spaced_failed = true;
  }
  if (failed != spaced_failed || (!failed && !(v == w || (std::isnan(v) && std::isnan(w))))) std::abort();
  if (!failed) {
    if (std::isnan(v)) std::abort();
    try {
      int16_t r = updater::CInt(v);
      if (std::fabs(r - v) > 0.5) std::abort();
    } catch (const updater::ErrorActualizacion&) {
      if (v > -32768.5 && v < 32767.5) std::abort();
    }
  }
  return 0;
}
