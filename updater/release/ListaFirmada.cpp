#include "updater/release/ListaFirmada.h"

#include "updater/ErrorActualizacion.h"
#include "updater/release/ComprobacionFirma.h"

namespace updater::release {

std::string UrlFirma(const std::string& urlLista) { return urlLista + ".sig"; }

Manifiesto ObtenerManifiesto(platform::Inet& Inet1, const std::string& urlLista, std::string_view lista,
                             std::span<const platform::Ed25519PublicKey> claves, int64_t ahora) {
  const std::string url = UrlFirma(urlLista);
  std::string texto;
  try {
    Inet1.SetURL(url);
    texto = Inet1.OpenURLUpTo(kMaximoManifiesto);
  } catch (const platform::TransferError& e) {
    throw ErrorActualizacion("No se pudo obtener la firma de la lista de actualizaciones de " + url + ": " + e.what() +
                             ". No se instala nada sin firma.");
  }
  return ComprobarManifiesto(texto, lista, claves, ahora);
}

}  // namespace updater::release
