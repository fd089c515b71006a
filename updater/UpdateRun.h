// The update run: the two events of the updater's window that drive it, from the window's load
// to the end of the program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "platform/os/FileAccess.h"
#include "platform/net/Inet.h"
#include "platform/ui/MsgBox.h"
#include "platform/net/Servidores.h"
#include "updater/EstadoActualizacion.h"
#include "updater/StatusDisplay.h"
#include "updater/UpdaterSettings.h"
#include "updater/release/FechaUtc.h"

namespace updater {

// What the run uses of its window and of the platform.
struct Form1Run {
  std::filesystem::path carpetaPrograma;
  UpdaterSettings settings;
  platform::Inet& Inet1;
  StatusDisplay& estado;
  platform::MsgBox& box;
  // The local clock (seconds since the epoch) that a signed list's expiry is judged by.
  std::function<int64_t()> Ahora = release::AhoraUtc;
  // porcentaje, barra and velocidad during the downloads; null where nobody watches them.
  ProgressDisplay* progreso = nullptr;
  // The files the run flushes to disk before it records the version (tests inject faults).
  platform::FileAccess& archivos = platform::RealFileAccess();
  // The list's host and its mirrors, shared with Inet1; the run sets the mirrors (settings.Mirrors
  // in this installation's order) and downloads through them. Null: the packages' own servers.
  platform::Servidores* servidores = nullptr;
};

// The title of the run's own message boxes.
inline constexpr std::string_view kTituloVentana = "Valdoria - Brisvel";

// Shows a failure that stops the run in an error box (style 16) with the run's title, control
// characters escaped. Returns 1, the program's exit status after such a failure.
int MostrarFallo(platform::MsgBox& box, std::string_view descripcion);

// The window is being loaded: no update is in the table yet.
void Form_Load(EstadoActualizacion& run);

// The window has become active: performs the whole update in one pass (settles interrupted
// archive patches, reads the installed version, fetches the list, downloads, installs, records the
// new version, tells the outcome and offers to start the game).
// Returns the program's exit status: 0 when the run reached its end (updated, or no update
// available), 1 when a failure stopped it, after its description was shown in an error box.
// The caller ends the program right after.
int Form_Activate(EstadoActualizacion& run, const Form1Run& ventana);

}  // namespace updater
