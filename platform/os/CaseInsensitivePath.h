// The installation comes from a case-insensitive file system: every lookup of an existing file or
// folder inside it matches names without regard to case, while new names are created as given.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// True when a and b are equal with ASCII letters compared without regard to case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) noexcept;

// `s` with its ASCII capitals made small: the key under which names equal without regard to case
// meet.
std::string ToLowerAscii(std::string s);

// Finds the entry of `folder` named `name` without regard to case. An exact match wins; among
// several others the first in byte order is taken, so the choice is stable.
// Returns the entry's path, or nullopt when `folder` has no such entry or cannot be read.
std::optional<std::filesystem::path> FindIgnoringCase(const std::filesystem::path& folder,
                                                      std::string_view name);

// Resolves `relative` below `base` component by component: every component that exists is
// matched without regard to case; from the first missing one on, the names are kept as given.
// REQUIRES: `relative` is relative and holds no "." or ".." components.
std::filesystem::path ResolveIgnoringCase(const std::filesystem::path& base,
                                          const std::filesystem::path& relative);

}  // namespace platform
