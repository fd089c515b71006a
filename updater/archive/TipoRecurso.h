// The three kinds of resource, each with its archive in the program folder and the extension of
// its packages.
#pragma once

#include <cstdint>
#include <string_view>

namespace updater {

enum class TipoRecurso : uint8_t {
  Graficos = 0,
  Interface = 1,
  Mapas = 2,
};

inline constexpr TipoRecurso kTiposRecurso[] = {TipoRecurso::Graficos, TipoRecurso::Interface,
                                                TipoRecurso::Mapas};

// The kind's archive, relative to the program folder ("Graficos/Graficos.VDR", ...).
constexpr std::string_view RutaArchivo(TipoRecurso tipo) noexcept {
  switch (tipo) {
    case TipoRecurso::Graficos: return "Graficos/Graficos.VDR";
    case TipoRecurso::Interface: return "Graficos/Interface.VDR";
    case TipoRecurso::Mapas: return "Mapas/Mapas.VDR";
  }
  return "";
}

// The extension of the kind's packages, with its dot, in upper case (".BMP", ...).
constexpr std::string_view ExtensionPaquete(TipoRecurso tipo) noexcept {
  switch (tipo) {
    case TipoRecurso::Graficos: return ".BMP";
    case TipoRecurso::Interface: return ".JPG";
    case TipoRecurso::Mapas: return ".MAP";
  }
  return "";
}

}  // namespace updater
