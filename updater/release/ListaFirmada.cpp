/*
 * Downloads the signature text that lies beside an update list and passes it to
 * ComprobarManifiesto, with a failed transfer reported as the same ErrorFirma as a failed check.
 */
#include "updater/release/ListaFirmada.h"

#include "updater/release/ComprobacionFirma.h"

namespace updater::release {

std::string UrlFirma(const std::string& urlLista) { return urlLista + ".sig"; }

Manifiesto ObtenerManifiesto(platform::Inet& Inet1, const std::string& urlLista, std::string_view lista,
                             std::span<const platform::Ed25519PublicKey> claves, int64_t ahora,
                             std::optional<platform::Ed25519PublicKey>* seguida) {
  const std::string url = UrlFirma(urlLista);
  std::string texto;
  try {
    Inet1.SetURL(url);
    // Nothing in this text is verified yet, so its size is limited before it is read.
    texto = Inet1.OpenURLUpTo(kMaximoManifiesto);
  } catch (const platform::TransferError& e) {
    throw ErrorFirma("no se pudo descargar la firma de la lista, " + url + " (" + e.what() + ")");
  }
  return ComprobarManifiesto(texto, lista, claves, ahora, seguida);
}

}  // namespace updater::release
