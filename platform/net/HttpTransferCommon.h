// What both forms of HttpGet share: the guards a transfer asks for, and reading a partial answer's
// Content-Range.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/net/HttpTransfer.h"
#include "platform/net/TransferGuard.h"

namespace platform {

// The limits of the guards that `options` asks for (the stall guard always).
TransferLimits LimitsOf(const TransferOptions& options);

// The first byte of "bytes FIRST-LAST/LENGTH" (blanks and the unit's case ignored); nullopt when
// the value is not of that form.
std::optional<uint64_t> ContentRangeStart(std::string_view value);

// Seconds since the epoch of an HTTP date in any of its three forms ("Sun, 06 Nov 1994 08:49:37
// GMT", "Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994"); nullopt for anything else
// or an impossible date.
std::optional<int64_t> HttpDate(std::string_view text);

// The seconds that a Retry-After value asks to wait: a number of seconds, or an HTTP date taken
// against the answer's own Date (`date`, "" when none; the server's clock, not the player's,
// which may be wrong) or else `now` (seconds since the epoch). A date in the past is 0; nullopt
// for a value of neither form.
std::optional<int64_t> RetryAfterSeconds(std::string_view value, std::string_view date, int64_t now);

// The value of a header line "Name: value\r\n" when its name is `name` (any case), trimmed.
std::optional<std::string_view> HeaderValue(std::string_view line, std::string_view name);

}  // namespace platform
