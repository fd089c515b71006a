// The manifest's time format: a UTC time as YYYY-MM-DDTHH:MM:SSZ, such as 2026-12-31T23:59:59Z,
// and seconds since 1970-01-01T00:00:00Z.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace updater::release {

// Seconds since the epoch of a time in the format above, years 0000 to 9999; nullopt for any other
// text or an impossible date (2026-02-29, 24:00:00, a leap second).
std::optional<int64_t> LeerFechaUtc(std::string_view text);

// The text of `segundos`. REQUIRES: a time in years 0000 to 9999.
std::string FechaUtc(int64_t segundos);

// The local clock, in seconds since the epoch.
int64_t AhoraUtc();

}  // namespace updater::release
