// Test helper: a client colour array of Tamanio x Tamanio colours between guard words, so that a
// test sees any write outside the array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvane3 {

class MapaDePrueba {
 public:
  static constexpr int32_t kGuarda = 16;
  static constexpr uint32_t kValorGuarda = 0xDEADBEEFu;

  // Every tile gets blue, green and red `canal` and alpha 0xA5 (a value no light paints).
  explicit MapaDePrueba(int32_t tamanio, uint8_t canal = 100)
      : tamanio_(tamanio),
        datos_(static_cast<std::size_t>(tamanio) * tamanio + 2 * kGuarda, kValorGuarda) {
    Llenar(canal);
  }

  void Llenar(uint8_t canal) {
    for (int32_t i = 0; i < tamanio_ * tamanio_; ++i) {
      Colores()[i] = static_cast<int32_t>(0xA5000000u | canal * 0x010101u);
    }
  }

  int32_t* Colores() { return reinterpret_cast<int32_t*>(datos_.data() + kGuarda); }
  int32_t Tamanio() const { return tamanio_; }

  // Byte `b` (0 blue, 1 green, 2 red, 3 alpha) of tile (col, fila), 1-based.
  uint8_t Byte(int32_t col, int32_t fila, int b) {
    return reinterpret_cast<uint8_t*>(Colores())[((fila - 1) * tamanio_ + (col - 1)) * 4 + b];
  }
  uint32_t Tile(int32_t col, int32_t fila) {
    return static_cast<uint32_t>(Colores()[(fila - 1) * tamanio_ + (col - 1)]);
  }

  bool GuardasIntactas() const {
    for (int32_t i = 0; i < kGuarda; ++i) {
      if (datos_[i] != kValorGuarda || datos_[datos_.size() - 1 - i] != kValorGuarda) return false;
    }
    return true;
  }

  std::vector<uint32_t> Copia() const { return datos_; }

 private:
  int32_t tamanio_;
  std::vector<uint32_t> datos_;
};

}  // namespace orvane3
