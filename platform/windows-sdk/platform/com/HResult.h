// The Windows SDK's result codes, and the two registry failures the stand-in also names.
#pragma once

#include <windows.h>

inline constexpr HRESULT HRESULT_REGISTRY_CORRUPT = static_cast<HRESULT>(0x800703F7u);
inline constexpr HRESULT HRESULT_REGISTRY_IO_FAILED = static_cast<HRESULT>(0x800703F8u);
