#include "engine/core/Matematicas.h"

#include <cmath>
#include <cstring>

namespace orvane3 {

namespace {

// The client's sine: argument and result rounded to single precision.
float SinSingle(double x) noexcept { return static_cast<float>(std::sin(static_cast<double>(static_cast<float>(x)))); }

// The build stamp in the preprocessor's own form, which already is the date, a space and the time.
constexpr char kCompilationDate[] = __DATE__ " " __TIME__;
static_assert(sizeof kCompilationDate == 21);

}  // namespace

extern "C" {

float slerp(float a, float B, float t) noexcept {
  const float product = static_cast<float>(static_cast<double>(a) * B);
  const float theta = static_cast<float>(std::acos(static_cast<double>(product)));
  const float s = SinSingle(theta);
  if (B < a) {
    const float larger = a;
    a = B;
    B = larger;
  }
  if (a == B) return a;
  if (s == 0.0f) return B;
  const float sa = SinSingle((1.0 - t) * theta);
  const float sb = SinSingle(static_cast<double>(t) * theta);
  const float r = static_cast<float>(static_cast<double>(sa) / s * a + static_cast<double>(sb) / s * B);
  return std::isnan(r) ? B : r;
}

void lerp2(uint8_t* R, const uint8_t* a, const uint8_t* B, uint8_t t) noexcept {
  const uint32_t weightB = t;
  const uint32_t weightA = 255u - weightB;
  for (int k = 0; k < 4; ++k) {
    const uint32_t mixed = a[k] * weightA + B[k] * weightB;
    R[k] = static_cast<uint8_t>(mixed >> 8);
  }
}

void IniciarIndexbuffer(int32_t Tamanio, intptr_t Puntero) noexcept {
  const int32_t quads = Tamanio / 4;
  auto* out = reinterpret_cast<unsigned char*>(Puntero);
  for (int32_t q = 0; q < quads; ++q) {
    const auto v = static_cast<uint16_t>(static_cast<uint32_t>(q) * 4u);
    const uint16_t indices[6] = {v, static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 2),
                                 static_cast<uint16_t>(v + 2), static_cast<uint16_t>(v + 1),
                                 static_cast<uint16_t>(v + 3)};
    std::memcpy(out + 12 * static_cast<size_t>(q), indices, sizeof indices);
  }
}

void Xor_Bytes_BA(uint8_t* Array, int32_t lLen, uint8_t cod, uint8_t CryptKey) noexcept {
  if (lLen <= 0) return;
  const auto key = static_cast<uint8_t>(cod ^ CryptKey);
  const size_t length = static_cast<size_t>(lLen);
  size_t i = 0;
  // Whole files go through here: XOR a word of eight key bytes at a time, four words per step.
  const uint64_t wideKey = 0x0101010101010101ull * key;
  for (; i + 32 <= length; i += 32) {
    uint64_t words[4];
    std::memcpy(words, Array + i, sizeof words);
    for (uint64_t& word : words) word ^= wideKey;
    std::memcpy(Array + i, words, sizeof words);
  }
  for (; i < length; ++i) Array[i] = static_cast<uint8_t>(Array[i] ^ key);
}

void getCompilationDate(char* a) noexcept { std::memcpy(a, kCompilationDate, sizeof kCompilationDate); }

}  // extern "C"

}  // namespace orvane3
