// The state of one update run, shared by its steps from the window's load to the program's end.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace updater {

// One package to install: its URL in the update list and its file name (the URL after its last "/").
struct Actualizacion {
  std::string URL;
  std::string Archivo;
};

class EstadoActualizacion {
 public:
  static constexpr int16_t MaxActualizaciones = 50;

  // Installed version, read from Configs.ini at the start of the run.
  int16_t VersionActual = 0;
  // Version to record once the packages are installed: that of the last newer list entry.
  int16_t VersionNueva = 0;
  // How many entries of the table, from entry 1 on, are filled.
  int16_t CantidadActualizaciones = 0;

  // Entry n of the update table, numbered 1 ... 50.
  // Throws ErrorActualizacion when n lies outside 1 ... 50.
  Actualizacion& Actualizaciones(int n);
  const Actualizacion& Actualizaciones(int n) const;

 private:
  std::array<Actualizacion, MaxActualizaciones> tabla_;
};

}  // namespace updater
