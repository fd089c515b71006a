// The light manager's slot table: a fixed array of slots, each empty or owning one light.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/lights/Luz.h"

namespace orvane3 {

class TablaLuces {
 public:
  TablaLuces() = default;
  TablaLuces(const TablaLuces&) = delete;
  TablaLuces& operator=(const TablaLuces&) = delete;
  ~TablaLuces();

  // Frees every light and the slots, then makes `cantidad` empty slots. Returns false, leaving a
  // table of 0 slots, when `cantidad` is negative or the slots cannot be allocated. The slots are
  // zero-filled by the allocator so that a large table costs memory only where lights are put.
  bool Reservar(int32_t cantidad) noexcept;

  int32_t Capacidad() const noexcept { return capacidad_; }

  // The light in slot `s`, or null when the slot is empty.
  // REQUIRES: 0 <= s < Capacidad().
  Luz* operator[](int32_t s) const noexcept { return slots_[s]; }

  // Puts `luz` into the empty slot `s`; the table owns it from now on.
  // REQUIRES: 0 <= s < Capacidad(), slot `s` empty, luz not null.
  void Poner(int32_t s, std::unique_ptr<Luz> luz) noexcept;

  // Frees the light of slot `s`, if any, and empties the slot.
  // REQUIRES: 0 <= s < Capacidad().
  void Vaciar(int32_t s) noexcept;

  // Frees every light; the slots stay.
  void VaciarTodas() noexcept;

 private:
  struct Liberar {
    void operator()(Luz** p) const noexcept { std::free(p); }
  };

  std::unique_ptr<Luz*[], Liberar> slots_;
  int32_t capacidad_ = 0;
  int32_t alto_ = 0;  // one past the highest slot that ever held a light: freeing stops there
};

}  // namespace orvane3
