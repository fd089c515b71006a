// The Windows forms of the platform services speak UTF-16 to the system and UTF-8 to the program:
// conversions between the two, and the system's error numbers in words for the player.
// Only the Windows build compiles and uses these.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// UTF-8 to UTF-16; invalid sequences become U+FFFD.
std::wstring Widen(std::string_view utf8);

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string Narrow(std::wstring_view utf16);

// `count` random letters and digits, for the names of temporaries.
std::wstring RandomLetters(size_t count);

// The errno value that best matches the Windows error `code` (GetLastError()), so that
// FileError::code() and DescribeErrno mean the same on both platforms; EIO when none does.
int ErrnoFromWindows(unsigned long code);

// A short Spanish description of the Windows error `code`, as DescribeErrno gives for the
// matching errno; codes without one say so with the system's number and text.
std::string DescribeWindowsError(unsigned long code);

}  // namespace platform
