// The platform's number reading as the updater uses it: versions in the update list and in
// Configs.ini, resource numbers of packages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace updater {

// The leading-number reading. Spaces, tabs and line feeds are ignored wherever they stand
// (carriage returns are not); then, from the start of what remains: an optional sign, decimal
// digits with at most one full stop, an optional exponent (E or D, optional sign, digits); or
// &H / &O (any case) and a hexadecimal / octal integer. Reading stops at the first character
// that does not fit; no number at the start reads as 0.
// &H and &O values up to 0xFFFF are read as 16-bit two's complement (&HFFFF is -1), up to
// 0xFFFFFFFF as 32-bit (&HFFFFFFFF is -1).
// Throws ErrorActualizacion (overflow) for a hexadecimal or octal value above 0xFFFFFFFF and for
// a decimal number too large for a double.
double Val(std::string_view text);

// Rounds to the nearest integer, halves to the even neighbour (1.5 gives 2, 2.5 gives 2).
// Throws ErrorActualizacion (overflow) when the result lies outside -32768 ... 32767 or v is NaN.
int16_t CInt(double v);

// The shortest text that reads back as v ("2.5", "1e+300"), for error descriptions.
std::string NumberText(double v);

}  // namespace updater
