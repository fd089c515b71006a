#include "updater/UpdateRun.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/CaseInsensitivePath.h"
#include "platform/os/FolderLock.h"
#include "platform/os/PathText.h"
#include "platform/os/RegularFile.h"
#include "platform/os/Shell.h"
#include "platform/os/VisibleText.h"
#include "updater/Configuracion_Usuario.h"
#include "updater/ErrorActualizacion.h"
#include "updater/Limpieza.h"
#include "updater/ListaActualizaciones.h"
#include "updater/OrdenEspejos.h"
#include "updater/Packages.h"
#include "updater/archive/Parcheo.h"
#include "updater/release/Codificacion.h"
#include "updater/release/ComprobacionFirma.h"
#include "updater/release/ListaFirmada.h"

namespace updater {
namespace {

void Actualizar(EstadoActualizacion& run, const Form1Run& v) {
  // A second updater started meanwhile (a double click) would undo this one's patches and delete
  // its downloads: one run at a time works on an installation.
  const platform::FolderLock lock(v.carpetaPrograma);
  if (!lock.held()) {
    throw ErrorActualizacion("El actualizador ya se está ejecutando en esta carpeta. Espere a que termine.");
  }
  // Downloads and the cleanup of leftovers would reach through it into a folder of someone else's.
  const std::filesystem::path tmp = CarpetaDescargas(v.carpetaPrograma);
  if (platform::IsLink(tmp)) {
    throw ErrorActualizacion("La carpeta de descargas " + platform::PathText(tmp) +
                             " es un enlace a otra carpeta: el actualizador no descarga ni borra nada fuera de la "
                             "instalación. Reemplace el enlace por una carpeta normal y vuelva a abrir el "
                             "actualizador.");
  }
  // A patch that a crash interrupted is undone before anything reads an archive.
  RecuperarArchivos(v.carpetaPrograma);
  LimpiarTemporales(v.carpetaPrograma);
  LeerVersion(v.carpetaPrograma, run);
  if (v.servidores != nullptr) v.servidores->PonerEspejos(OrdenDeEspejos(v.carpetaPrograma, v.settings.Mirrors));
  const std::vector<platform::Ed25519PublicKey> claves = release::LeerClavesPublicas(v.settings.PublicKey);
  const std::string urlLista = UrlListaActualizaciones(v.settings);
  const std::string lista = ObtenerListaActualizaciones(v.Inet1, urlLista);
  std::optional<release::Manifiesto> manifiesto;
  // Every check of a signed list comes before its parse and before anything is downloaded.
  std::optional<platform::Ed25519PublicKey> seguida;
  if (!claves.empty()) manifiesto = release::ObtenerManifiesto(v.Inet1, urlLista, lista, claves, v.Ahora(), &seguida);
  int16_t n = LeerListaActualizaciones(lista, run);
  std::vector<release::PaqueteFirmado> firmados;
  if (manifiesto) {
    std::vector<std::string> urls;
    for (int i = 1; i <= n; ++i) urls.push_back(run.Actualizaciones(i).URL);
    firmados = release::PaquetesFirmados(*manifiesto, urls);
  }
  // The operator changed keys: from now on only the chain's last key signs for this player, so
  // that a retired key (perhaps a stolen one) cannot.
  if (seguida && !(claves.size() == 1 && claves[0] == *seguida)) {
    GuardarClavePublica(v.carpetaPrograma, release::Base64(*seguida));
  }
  if (n > 0) {
    v.estado.SetCaption("Descargando actualizaciones");
    DescargarActualizaciones(run, v.carpetaPrograma, v.settings.Timeouts, v.estado, firmados, v.progreso,
                             v.servidores);
    v.estado.SetCaption("Instalando actualizaciones");
    InstalarActualizaciones(run, v.carpetaPrograma, v.box);
    // The recorded version says the files are in place: they must outlast a power cut first.
    // Extracted files are renamed into place unflushed; one flush of their file system covers all.
    try {
      v.archivos.SyncFileSystem(v.carpetaPrograma);
    } catch (const platform::FileError& e) {
      throw ErrorActualizacion(std::string("No se pudieron guardar en el disco las actualizaciones instaladas: ") +
                               e.what() + ". La versión instalada no cambió; se volverá a intentar en el próximo inicio.");
    }
    GuardarVersion(v.carpetaPrograma, run);
    v.estado.SetCaption("El juego fue actualizado correctamente");
    int respuesta = v.box.Show("La descarga se realizó exitosamente. ¿Desea ejecutar Valdoria ahora mismo?",
                               kTituloVentana, platform::kMsgBoxYesNo | platform::kMsgBoxInformation);
    if (respuesta == platform::kMsgBoxYes) {
      platform::Shell(platform::ResolveIgnoringCase(v.carpetaPrograma, "Valdoria.exe"), v.carpetaPrograma,
                      platform::kVbNormalFocus);
    }
  } else {
    v.estado.SetCaption("No hay actualizaciones disponibles");
    v.box.Show("No hay actualizaciones disponibles en el Brisvel. Consulte la página oficial en " +
                   v.settings.WebSite + " .",
               kTituloVentana, platform::kMsgBoxInformation);
  }
}

}  // namespace

void Form_Load(EstadoActualizacion& run) { run.CantidadActualizaciones = 0; }

int MostrarFallo(platform::MsgBox& box, std::string_view descripcion) {
  // Descriptions quote the list, servers and packages: no control character of theirs is shown raw.
  box.Show(platform::VisibleText(descripcion), kTituloVentana, platform::kMsgBoxCritical);
  return 1;
}

int Form_Activate(EstadoActualizacion& run, const Form1Run& ventana) {
  try {
    Actualizar(run, ventana);
    return 0;
  } catch (const release::ErrorFirma& e) {
    // A signed release that fails a check: the player is told what it means and what to do.
    return MostrarFallo(ventana.box, release::TextoParaElJugador(e.what(), ventana.settings.WebSite));
  } catch (const std::exception& e) {
    return MostrarFallo(ventana.box, e.what());
  }
}

}  // namespace updater
