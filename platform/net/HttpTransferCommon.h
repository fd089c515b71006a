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

// The value of a header line "Name: value\r\n" when its name is `name` (any case), trimmed.
std::optional<std::string_view> HeaderValue(std::string_view line, std::string_view name);

}  // namespace platform
