// Test helper: an array with guard elements on both sides, filled with a known byte, so a test can
// show that a pass wrote nothing outside the array it was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace orvane3 {

template <class T>
class ConGuardas {
 public:
  static constexpr size_t kGuarda = 32;
  static constexpr uint8_t kPatron = 0xA5;

  explicit ConGuardas(size_t n) : n_(n), datos_(n + 2 * kGuarda) {
    std::memset(static_cast<void*>(datos_.data()), kPatron, datos_.size() * sizeof(T));
  }

  T* data() { return datos_.data() + kGuarda; }
  const T* data() const { return datos_.data() + kGuarda; }
  T& operator[](size_t i) { return data()[i]; }
  const T& operator[](size_t i) const { return data()[i]; }
  size_t size() const { return n_; }
  intptr_t direccion() { return reinterpret_cast<intptr_t>(data()); }

  bool GuardasIntactas() const {
    const auto* bytes = reinterpret_cast<const uint8_t*>(datos_.data());
    const size_t guarda = kGuarda * sizeof(T);
    const size_t despues = (kGuarda + n_) * sizeof(T);
    for (size_t i = 0; i < guarda; ++i) {
      if (bytes[i] != kPatron || bytes[despues + i] != kPatron) return false;
    }
    return true;
  }

 private:
  size_t n_;
  std::vector<T> datos_;
};

}  // namespace orvane3
