#include "engine/core/Matematicas.h"

#include <cmath>
#include <cstring>

#include "engine/core/TrigSingle.h"

namespace orvane3 {

namespace {

// The client's sine: argument and result rounded to single precision.
float SinOfSingle(double x) noexcept { return SinSingle(static_cast<float>(x)); }

// The build stamp in the preprocessor's own form, which already is the date, a space and the time.
constexpr char kCompilationDate[] = __DATE__ " " __TIME__;
static_assert(sizeof kCompilationDate == 21);

}  // namespace

extern "C" {

float PLATFORM_STDCALL slerp(float a, float B, float t) noexcept {
  const float product = static_cast<float>(static_cast<double>(a) * B);
  const float theta = AcosSingle(product);
  const float s = SinSingle(theta);
  if (B < a) {
    const float larger = a;
    a = B;
    B = larger;
  }
  if (a == B) return a;
  if (s == 0.0f) return B;
  const float sa = SinOfSingle((1.0 - t) * theta);
  const float sb = SinOfSingle(static_cast<double>(t) * theta);
  const float r = static_cast<float>(static_cast<double>(sa) / s * a + static_cast<double>(sb) / s * B);
  return std::isnan(r) ? B : r;
}

void PLATFORM_STDCALL lerp2(uint8_t* R, const uint8_t* a, const uint8_t* B, uint8_t t) noexcept {
  const uint32_t weightB = t;
  const uint32_t weightA = 255u - weightB;
  for (int k = 0; k < 4; ++k) {
    const uint32_t mixed = a[k] * weightA + B[k] * weightB;
    R[k] = static_cast<uint8_t>(mixed >> 8);
  }
}

void PLATFORM_STDCALL IniciarIndexbuffer(int32_t Tamanio, intptr_t Puntero) noexcept {
  const int32_t quads = Tamanio / 4;
  if (quads < 1) return;
  auto* out = reinterpret_cast<unsigned char*>(Puntero);
  // Two quads are twelve 16-bit indices, three 64-bit words of four lanes each; the next two quads
  // are the same words with 8 added to every lane, each lane wrapping on its own.
  uint64_t first = 0x0002000200010000ull;   // 0, 1, 2, 2
  uint64_t second = 0x0005000400030001ull;  // 1, 3, 4, 5
  uint64_t third = 0x0007000500060006ull;   // 6, 6, 5, 7
  constexpr uint64_t kHigh = 0x8000800080008000ull;
  constexpr uint64_t kEight = 0x0008000800080008ull;
  auto next = [](uint64_t lanes) { return ((lanes & ~kHigh) + kEight) ^ (lanes & kHigh); };
  const auto pairs = static_cast<size_t>(quads) / 2;
  for (size_t i = 0; i < pairs; ++i) {
    unsigned char* at = out + 24 * i;
    std::memcpy(at, &first, 8);
    std::memcpy(at + 8, &second, 8);
    std::memcpy(at + 16, &third, 8);
    first = next(first);
    second = next(second);
    third = next(third);
  }
  if (quads % 2 != 0) {  // the last quad: the first six lanes
    unsigned char* at = out + 24 * pairs;
    std::memcpy(at, &first, 8);
    const auto rest = static_cast<uint32_t>(second);
    std::memcpy(at + 8, &rest, 4);
  }
}

void PLATFORM_STDCALL Xor_Bytes_BA(uint8_t* Array, int32_t lLen, uint8_t cod, uint8_t CryptKey) noexcept {
  if (lLen <= 0) return;
  const auto key = static_cast<uint8_t>(cod ^ CryptKey);
  const size_t length = static_cast<size_t>(lLen);
  size_t i = 0;
  // Whole files go through here: sixteen bytes a vector, four vectors a step, each loaded, XORed
  // and stored back in place (a buffer in between would go through the stack). The vector type is
  // the compiler's, so any optimisation level and every target gets it.
  using Bytes16 = uint8_t __attribute__((vector_size(16)));
  Bytes16 wideKey;
  std::memset(&wideKey, key, sizeof wideKey);
  const auto xorAt = [&](size_t at) {
    Bytes16 v;
    std::memcpy(&v, Array + at, sizeof v);
    v ^= wideKey;
    std::memcpy(Array + at, &v, sizeof v);
  };
  for (; i + 64 <= length; i += 64) {
    xorAt(i);
    xorAt(i + 16);
    xorAt(i + 32);
    xorAt(i + 48);
  }
  for (; i + 16 <= length; i += 16) xorAt(i);
  for (; i < length; ++i) Array[i] = static_cast<uint8_t>(Array[i] ^ key);
}

void PLATFORM_STDCALL getCompilationDate(char* a) noexcept { std::memcpy(a, kCompilationDate, sizeof kCompilationDate); }

}  // extern "C"

}  // namespace orvane3
