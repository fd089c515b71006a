// FirstNaNPlus() (FirstNaN.h) lane by lane, for the x86 vector forms: the compiler may swap the
// operands of the add intrinsics as it does those of +.
// Include only where <immintrin.h> is available; the 256-bit forms are confined to AVX2 code.
#pragma once

#include <immintrin.h>

namespace orvane3 {

// b where a is a number, a where it is a NaN.
inline __m128 FirstNaNOperand(__m128 a, __m128 b) noexcept {
  const __m128 nan = _mm_cmpunord_ps(a, a);
  return _mm_or_ps(_mm_and_ps(nan, a), _mm_andnot_ps(nan, b));
}
inline __m128d FirstNaNOperand(__m128d a, __m128d b) noexcept {
  const __m128d nan = _mm_cmpunord_pd(a, a);
  return _mm_or_pd(_mm_and_pd(nan, a), _mm_andnot_pd(nan, b));
}
__attribute__((target("avx2"))) inline __m256 FirstNaNOperand(__m256 a, __m256 b) noexcept {
  return _mm256_blendv_ps(b, a, _mm256_cmp_ps(a, a, _CMP_UNORD_Q));
}
__attribute__((target("avx2"))) inline __m256d FirstNaNOperand(__m256d a, __m256d b) noexcept {
  return _mm256_blendv_pd(b, a, _mm256_cmp_pd(a, a, _CMP_UNORD_Q));
}

inline __m128 FirstNaNPlus(__m128 a, __m128 b) noexcept { return _mm_add_ps(a, FirstNaNOperand(a, b)); }
inline __m128d FirstNaNPlus(__m128d a, __m128d b) noexcept { return _mm_add_pd(a, FirstNaNOperand(a, b)); }
__attribute__((target("avx2"))) inline __m256 FirstNaNPlus(__m256 a, __m256 b) noexcept {
  return _mm256_add_ps(a, FirstNaNOperand(a, b));
}
__attribute__((target("avx2"))) inline __m256d FirstNaNPlus(__m256d a, __m256d b) noexcept {
  return _mm256_add_pd(a, FirstNaNOperand(a, b));
}

}  // namespace orvane3
