// The result code of the library's object methods, shaped like the original platform's own type so
// that a build for it can use the platform's header in its place.
#pragma once

#include <cstdint>

using HRESULT = int32_t;

inline constexpr HRESULT S_OK = 0;
