/*
 * Turns the "#"-separated update list into the table of pending downloads. The text is fetched
 * through the Inet object, split into fields, and read as version and URL pairs; pairs not newer
 * than the installed version are passed over before their URL is examined. Transfer and format
 * problems both reach the caller as ErrorActualizacion.
 */
#include "updater/ListaActualizaciones.h"

#include <string_view>
#include <vector>

#include "updater/ErrorActualizacion.h"
#include "updater/NumberReading.h"

namespace updater {
namespace {

// The fields between the "#" characters, empty ones kept; an empty text has none.
std::vector<std::string_view> Campos(std::string_view T) {
  // The fields are views into T, so T must outlive them. "a#" gives two fields, "a" and an empty
  // one.
  std::vector<std::string_view> campos;
  if (T.empty()) return campos;
  size_t start = 0;
  for (;;) {
    size_t hash = T.find('#', start);
    campos.push_back(T.substr(start, hash == std::string_view::npos ? std::string_view::npos : hash - start));
    if (hash == std::string_view::npos) return campos;
    start = hash + 1;
  }
}

std::string Mostrar(std::string_view campo) {
  constexpr size_t kMax = 80;
  return campo.size() <= kMax ? std::string(campo) : std::string(campo.substr(0, kMax)) + "...";
}

}  // namespace

int16_t LeerListaActualizaciones(const std::string& T, EstadoActualizacion& estado) {
  const std::vector<std::string_view> f = Campos(T);
  const size_t m = f.size();
  if (m == 1) return 0;

  // n starts at 0 on each call while estado.CantidadActualizaciones is added to, so the two agree
  // only when `estado` comes in with a count of 0.
  int n = 0;
  // k runs while k <= (m - 1) / 2 in real numbers: to (m - 1) / 2 rounded down, no pass for m = 0.
  for (size_t k = 0; m > 0 && 2 * k <= m - 1; ++k) {
    const std::string_view version = f[2 * k];
    double v = Val(version);
    if (!(v > estado.VersionActual)) continue;

    ++n;
    estado.VersionNueva = CInt(v);
    if (2 * k + 1 >= m) {
      throw ErrorActualizacion("La lista de actualizaciones está incompleta: la versión \"" +
                               Mostrar(version) + "\" no tiene dirección de descarga.");
    }
    // Checked before the table is indexed with n, so a 51st newer entry is refused rather than
    // stored.
    if (n > EstadoActualizacion::MaxActualizaciones) {
      throw ErrorActualizacion("La lista de actualizaciones tiene más de " +
                               std::to_string(EstadoActualizacion::MaxActualizaciones) +
                               " actualizaciones nuevas; no se pueden instalar de una vez.");
    }
    Actualizacion& entrada = estado.Actualizaciones(n);
    entrada.URL = std::string(f[2 * k + 1]);
    ++estado.CantidadActualizaciones;

    size_t slash = entrada.URL.rfind('/');
    if (slash == std::string::npos) {
      throw ErrorActualizacion("La dirección de descarga \"" + Mostrar(entrada.URL) +
                               "\" de la lista de actualizaciones no es válida: no contiene \"/\".");
    }
    // A URL ending in "/" is accepted and gives an empty file name.
    entrada.Archivo = entrada.URL.substr(slash + 1);
  }
  return estado.CantidadActualizaciones;
}

std::string ObtenerListaActualizaciones(platform::Inet& Inet1, const std::string& url) {
  try {
    Inet1.SetURL(url);
    return Inet1.OpenURL();
  } catch (const platform::TransferError& e) {
    throw ErrorActualizacion("No se pudo obtener la lista de actualizaciones de " + url + ": " +
                             e.what() + ".");
  }
}

int16_t BuscarActualizaciones(platform::Inet& Inet1, const std::string& url, EstadoActualizacion& estado) {
  // The fetch completes before the parse starts, so a failed fetch leaves `estado` untouched.
  return LeerListaActualizaciones(ObtenerListaActualizaciones(Inet1, url), estado);
}

std::vector<std::string> URLsDeLaLista(const std::string& T) {
  const std::vector<std::string_view> f = Campos(T);
  std::vector<std::string> urls;
  // URLs sit at the odd indexes; a last version without a URL adds nothing.
  for (size_t i = 1; i < f.size(); i += 2) urls.emplace_back(f[i]);
  return urls;
}

}  // namespace updater
