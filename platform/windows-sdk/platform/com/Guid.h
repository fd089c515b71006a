// The Windows SDK's GUID, with the textual form used by the registry.
#pragma once

#include <objbase.h>

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// "{535A0510-97AF-4477-83EA-9DEE100CF91E}": braces, upper-case hexadecimal digits.
std::string GuidToString(REFGUID guid);

// Parses the braced form (digits of either case). Returns nullopt for anything else.
std::optional<GUID> GuidFromString(std::string_view text) noexcept;

}  // namespace platform
