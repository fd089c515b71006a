// Sums and products whose NaN does not depend on the operand order the compiler picks.
//
// When both operands of an x86 addition or multiplication are NaNs, the result is the first
// operand's (made quiet), and compilers swap the operands of these commutative operations as they
// like: the sign and payload of the result would differ between builds and between a scalar form
// and its vector forms. Here the first operand as written wins: when it is a NaN, it meets itself.
// Ordinary operands give exactly the plain a + b and a × b; a single NaN operand comes out as it
// would anyway. Differences and quotients need none of this: their operands are never swapped.
#pragma once

#include <cmath>

namespace orvane3 {

template <class T>
inline T FirstNaNPlus(T a, T b) noexcept {
  return a + (std::isnan(a) ? a : b);
}

template <class T>
inline T FirstNaNTimes(T a, T b) noexcept {
  return a * (std::isnan(a) ? a : b);
}

}  // namespace orvane3
