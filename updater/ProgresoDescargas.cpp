/*
 * Turns the byte counts of a running download into a percentage and a speed for the display.
 * Empieza opens each package, Recibidos follows with its running count, and Termina closes the
 * whole; the first two draw through Mostrar, which also keeps the samples for the speed.
 */
#include "updater/ProgresoDescargas.h"

#include <algorithm>

namespace updater {

using std::chrono::steady_clock;

int64_t KilobytesPorSegundo(uint64_t bytes, steady_clock::duration elapsed) {
  const double seconds = std::chrono::duration<double>(elapsed).count();
  if (seconds <= 0) return 0;
  return static_cast<int64_t>(static_cast<double>(bytes) / 1024.0 / seconds);
}

ProgresoDescargas::ProgresoDescargas(ProgressDisplay& display, std::optional<uint64_t> total, int paquetes,
                                     Clock clock)
    : display_(display), total_(total), paquetes_(std::max(paquetes, 1)), clock_(std::move(clock)) {}

void ProgresoDescargas::Empieza(int i) {
  const steady_clock::time_point now = clock_();
  if (i_ == 0) inicio_ = now;
  anteriores_ += actual_;
  actual_ = 0;
  i_ = i;
  Mostrar(now);
}

void ProgresoDescargas::Recibidos(uint64_t bytes) {
  // The package started over from its first byte: the bytes counted before it measure no speed.
  if (bytes < actual_) muestras_.clear();
  actual_ = bytes;
  const steady_clock::time_point now = clock_();
  if (now - mostrado_ >= kIntervalo) Mostrar(now);
}

void ProgresoDescargas::Termina() {
  display_.SetProgress(100, KilobytesPorSegundo(Todos(), clock_() - inicio_));
}

void ProgresoDescargas::Mostrar(steady_clock::time_point now) {
  int32_t percent = 0;
  if (total_ && *total_ > 0) {
    percent = static_cast<int32_t>(std::min<uint64_t>(100, Todos() * 100 / *total_));
  } else {
    // Counts finished packages only: the second of four shows 25.
    percent = std::clamp((i_ - 1) * 100 / paquetes_, 0, 100);
  }
  muestras_.emplace_back(now, Todos());
  while (muestras_.size() > 2 && now - muestras_[1].first >= std::chrono::seconds(1)) muestras_.pop_front();
  // The oldest sample kept is the base of the speed. Recibidos clears the samples when a package
  // starts over, otherwise this unsigned difference could wrap.
  const auto& [desde, bytes_desde] = muestras_.front();
  display_.SetProgress(percent, KilobytesPorSegundo(Todos() - bytes_desde, now - desde));
  mostrado_ = now;
}

}  // namespace updater
