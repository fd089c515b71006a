// The scalar types and calling convention of the object layer, named and sized as the original
// platform's own (so that a build for it can use the platform's headers instead of this file).
// On this 64-bit platform a declared `long` of the interfaces is int32_t, never C `long`.
#pragma once

#include <cstdint>

#include "platform/com/HResult.h"

#if defined(_WIN32) && defined(__i386__)
#define STDMETHODCALLTYPE __stdcall
#else
#define STDMETHODCALLTYPE
#endif

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using LONG = int32_t;
using ULONG = uint32_t;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using INT = int32_t;
using UINT = uint32_t;
using BOOL = int32_t;
using FLOAT = float;
using DOUBLE = double;
using LCID = uint32_t;
using DISPID = int32_t;
using MEMBERID = DISPID;
using VARTYPE = uint16_t;
using OLECHAR = char16_t;  // UTF-16, as on the original platform
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using BSTR = OLECHAR*;  // length-prefixed on the original platform; not used by this library's calls
using SCODE = int32_t;
using VARIANT_BOOL = int16_t;

inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;
inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
