// Updater: brings the Valdoria installation in its own folder up to date, once per start.
// With a display it runs in its window; without one, or when UPDATER_TERMINAL is 1, in the
// terminal (status texts and message boxes on standard output, answers from standard input).
// Exit status 0 when the run reached its end, 1 when a failure stopped it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

#include "platform/net/Inet.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/ProgramReplacement.h"
#include "platform/os/Terminal.h"
#include "platform/ui/TerminalMsgBox.h"
#include "updater/Form1Controls.h"
#include "updater/TerminalDisplay.h"
#include "updater/UpdateRun.h"
#include "updater/Ventana.h"

namespace {

bool TerminalForzado() {
  const char* value = std::getenv("UPDATER_TERMINAL");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

int Run() {
  platform::UseUtf8Output();
  const std::filesystem::path carpeta = platform::ProgramFolder();
  updater::UpdaterSettings settings;
  std::string fallo;
  try {
    settings = updater::LeerUpdaterSettings(carpeta);
  } catch (const std::exception& e) {
    // Shown in the window or the terminal like every failure that stops the run.
    fallo = e.what();
  }
  platform::Paciencia paciencia;
  paciencia.BusyTimeout = settings.Timeouts.BusyTimeout;
  platform::Servidores servidores(settings.Host, paciencia);
  std::unique_ptr<platform::Inet> Inet1 = platform::NewInet(settings.Timeouts, &servidores);
  updater::EstadoActualizacion run;

  std::unique_ptr<updater::Ventana> form;
  if (!TerminalForzado()) {
    try {
      form = updater::AbrirVentana();
    } catch (const std::exception& e) {
      // The update matters more than its window: it runs in the terminal instead.
      std::fprintf(stderr, "Updater: no se pudo abrir la ventana (%s); se sigue en la terminal.\n", e.what());
    }
  }
  if (form) {
    updater::Form_Load(run);
    form->Show();
    if (!fallo.empty()) return updater::MostrarFallo(form->Box(), fallo);
    // porcentaje, barra and velocidad keep their stored values unless the live progress is asked for.
    updater::ProgressDisplay* progreso = settings.Progreso ? form.get() : nullptr;
    return updater::Form_Activate(run, {.carpetaPrograma = carpeta, .settings = settings, .Inet1 = *Inet1,
                                        .estado = *form, .box = form->Box(), .progreso = progreso,
                                        .servidores = &servidores});
  }

  updater::TerminalDisplay estado(stdout);
  platform::TerminalMsgBox terminal_box(stdout, stdin);
  updater::TerminalBoxBelowProgress box(estado, terminal_box);
  estado.SetCaption(updater::TextoInicialEstado());
  updater::Form_Load(run);
  if (!fallo.empty()) return updater::MostrarFallo(box, fallo);
  // The progress line is for a person watching; a log or a pipe gets the status lines only.
  updater::ProgressDisplay* progreso = platform::IsTerminal(stdout) ? &estado : nullptr;
  return updater::Form_Activate(run, {.carpetaPrograma = carpeta, .settings = settings, .Inet1 = *Inet1, .estado = estado,
                                      .box = box, .progreso = progreso, .servidores = &servidores});
}

}  // namespace

int main() {
  // A copy of the program started to put its new version in place does that alone.
  if (platform::FinishReplacementIfFinisher()) return 0;
  int status = 1;
  try {
    status = Run();
  } catch (const std::exception& e) {
    // Only a program folder that cannot be told gets here: the run shows its own failures.
    std::fprintf(stderr, "Updater: %s\n", e.what());
  }
  // A new version of this program that a package brought (in this run or an interrupted one)
  // takes its place once the program has ended.
  platform::StartReplacementFinisher();
  return status;
}
