/*
 * Holds lights as raw pointers in a calloc'd array, so Vaciar does the deleting and VaciarTodas
 * runs it over the slots below alto_.
 */
#include "engine/lights/TablaLuces.h"

#include <cstddef>

namespace orvane3 {

TablaLuces::~TablaLuces() { VaciarTodas(); }

bool TablaLuces::Reservar(int32_t cantidad) noexcept {
  // Must precede slots_.reset(): Liberar frees only the array, so lights still in it would leak.
  VaciarTodas();
  slots_.reset();
  capacidad_ = 0;
  alto_ = 0;
  if (cantidad <= 0) return cantidad == 0;
  // calloc rather than a value-initialised array: the pages of an unused table are never touched.
  void* memoria = std::calloc(static_cast<std::size_t>(cantidad), sizeof(Luz*));
  if (memoria == nullptr) return false;
  slots_.reset(static_cast<Luz**>(memoria));
  capacidad_ = cantidad;
  return true;
}

void TablaLuces::Poner(int32_t s, std::unique_ptr<Luz> luz) noexcept {
  slots_[s] = luz.release();
  // Filling slot 5 of a fresh table makes alto_ 6.
  if (s >= alto_) alto_ = s + 1;
}

void TablaLuces::Vaciar(int32_t s) noexcept {
  std::unique_ptr<Luz> liberada(slots_[s]);
  slots_[s] = nullptr;
}

void TablaLuces::VaciarTodas() noexcept {
  for (int32_t s = 0; s < alto_; ++s) Vaciar(s);
  alto_ = 0;
}

}  // namespace orvane3
