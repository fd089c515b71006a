// The progress of the downloads as porcentaje, barra and velocidad show it: the share of the bytes
// of all packages when the server gave every length (otherwise the share of packages done), and
// the speed over the last second. Shown a few times a second at most, so that drawing never slows
// the transfer.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <utility>

#include "updater/StatusDisplay.h"

namespace updater {

class ProgresoDescargas {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // The shortest time between two redraws while bytes arrive.
  static constexpr std::chrono::milliseconds kIntervalo{250};

  // `total`: bytes of all `paquetes` packages, when known. `clock` tells the time (tests pass
  // their own).
  ProgresoDescargas(ProgressDisplay& display, std::optional<uint64_t> total, int paquetes,
                    Clock clock = std::chrono::steady_clock::now);

  // Package `i` (1 to paquetes) starts downloading: shown at once.
  void Empieza(int i);
  // `bytes` of the current package have arrived so far.
  void Recibidos(uint64_t bytes);
  // Every package is downloaded: 100 % and the average speed of the whole download.
  void Termina();

 private:
  void Mostrar(std::chrono::steady_clock::time_point now);
  uint64_t Todos() const { return anteriores_ + actual_; }

  ProgressDisplay& display_;
  std::optional<uint64_t> total_;
  int paquetes_;
  Clock clock_;
  int i_ = 0;
  uint64_t anteriores_ = 0;  // bytes of the packages before the current one
  uint64_t actual_ = 0;      // bytes of the current package
  std::chrono::steady_clock::time_point inicio_{};
  std::chrono::steady_clock::time_point mostrado_{};
  // (time, bytes so far) of the redraws of about the last second, for the speed.
  std::deque<std::pair<std::chrono::steady_clock::time_point, uint64_t>> muestras_;
};

// Kilobytes (1024 bytes) a second of `bytes` in `elapsed`; 0 for no time.
int64_t KilobytesPorSegundo(uint64_t bytes, std::chrono::steady_clock::duration elapsed);

}  // namespace updater
