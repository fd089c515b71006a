// The update list on the game's web server: "#"-separated version and URL pairs, such as
// 3#http://host/3.zip#4#http://host/12.BMP.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/Inet.h"
#include "updater/EstadoActualizacion.h"

namespace updater {

// Fetches the list at `url` with `Inet1` (the URL is set, then opened) and fills the update table
// with the entries whose version is greater than estado.VersionActual, in list order; sets
// estado.VersionNueva to the version of the last such entry, rounded half to even.
// Returns the number of newer entries (estado.CantidadActualizaciones); 0 for a list without "#".
// Throws ErrorActualizacion (with a Spanish description) when the list cannot be fetched, has more
// than 50 newer entries, has a newer version without its URL or with a URL that holds no "/", or a
// newer version outside -32768 ... 32767.
int16_t BuscarActualizaciones(platform::Inet& Inet1, const std::string& url, EstadoActualizacion& estado);

// The parse of an already fetched list T, with the same effects and failures as above.
int16_t LeerListaActualizaciones(const std::string& T, EstadoActualizacion& estado);

// The fetch of BuscarActualizaciones alone: the list's whole body. Throws ErrorActualizacion.
std::string ObtenerListaActualizaciones(platform::Inet& Inet1, const std::string& url);

// Every URL field of the list T (the field after each version), newer or not, in list order.
std::vector<std::string> URLsDeLaLista(const std::string& T);

}  // namespace updater
