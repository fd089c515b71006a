// Arbitrary bytes as an update list (the first two bytes give the installed version): either a
// clear failure or a consistent table, never a crash or an access outside the table.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "updater/ErrorActualizacion.h"
#include "updater/ListaActualizaciones.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  updater::EstadoActualizacion estado;
  estado.VersionActual = static_cast<int16_t>(data[0] | (data[1] << 8));
  std::string lista(reinterpret_cast<const char*>(data + 2), size - 2);
  try {
    int16_t n = updater::LeerListaActualizaciones(lista, estado);
    if (n != estado.CantidadActualizaciones || n < 0 || n > updater::EstadoActualizacion::MaxActualizaciones) {
      std::abort();
    }
    for (int i = 1; i <= n; ++i) {
      const updater::Actualizacion& a = estado.Actualizaciones(i);
      size_t slash = a.URL.rfind('/');
      if (slash == std::string::npos || a.URL.substr(slash + 1) != a.Archivo) std::abort();
      if (lista.find(a.URL) == std::string::npos) std::abort();
    }
  } catch (const updater::ErrorActualizacion&) {
  }
  return 0;
}
