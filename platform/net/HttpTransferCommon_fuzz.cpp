// A server's header values as the updater reads them: Retry-After (seconds or a date, against a
// Date), Content-Range and header lines. A value or nothing, never a crash; a date that reads is
// one the calendar has, and a wait is never negative.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/net/HttpTransferCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const size_t cut = text.find('\n');
  const std::string_view value = text.substr(0, cut);
  const std::string_view date = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
  if (const auto seconds = platform::HttpDate(value); seconds && (*seconds < -62167219200 || *seconds > 253402300800)) {
    std::abort();  // outside the years 0 to 9999
  }
  if (const auto wait = platform::RetryAfterSeconds(value, date, 1'700'000'000); wait && *wait < 0) std::abort();
  (void)platform::ContentRangeStart(value);
  (void)platform::HeaderValue(text, "Retry-After");
  return 0;
}
