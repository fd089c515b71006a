// Updater: brings the Valdoria installation in its own folder up to date, once per start.
// With a display it runs in its window; without one, in the terminal (status texts and message
// boxes on standard output, answers from standard input). Exit status 0 when the run reached its
// end, 1 when a failure stopped it.
#include <cstdio>
#include <exception>
#include <memory>

#include "platform/Inet.h"
#include "platform/ProgramFolder.h"
#include "platform/TerminalMsgBox.h"
#include "updater/Form1.h"
#include "updater/Form1Controls.h"
#include "updater/StatusDisplay.h"
#include "updater/UpdateRun.h"

namespace {

// The status display in the terminal: one line per text.
class TerminalStatusDisplay final : public updater::StatusDisplay {
 public:
  void SetCaption(std::string_view New_Caption) override {
    std::fwrite(New_Caption.data(), 1, New_Caption.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
};

int Run() {
  const std::filesystem::path carpeta = platform::ProgramFolder();
  updater::UpdaterSettings settings;
  std::string fallo;
  try {
    settings = updater::LeerUpdaterSettings(carpeta);
  } catch (const std::exception& e) {
    // Shown in the window or the terminal like every failure that stops the run.
    fallo = e.what();
  }
  std::unique_ptr<platform::Inet> Inet1 = platform::NewInet(settings.Timeouts);
  updater::EstadoActualizacion run;

  std::unique_ptr<updater::Form1> form;
  try {
    form = updater::Form1::Load();
  } catch (const std::exception& e) {
    // The update matters more than its window: it runs in the terminal instead.
    std::fprintf(stderr, "Updater: no se pudo abrir la ventana (%s); se sigue en la terminal.\n", e.what());
  }
  if (form) {
    updater::Form_Load(run);
    form->Show();
    if (!fallo.empty()) return updater::MostrarFallo(form->Box(), fallo);
    return updater::Form_Activate(run, {carpeta, settings, *Inet1, *form, form->Box()});
  }

  TerminalStatusDisplay estado;
  platform::TerminalMsgBox box(stdout, stdin);
  estado.SetCaption(updater::TextoInicialEstado());
  updater::Form_Load(run);
  if (!fallo.empty()) return updater::MostrarFallo(box, fallo);
  return updater::Form_Activate(run, {carpeta, settings, *Inet1, estado, box});
}

}  // namespace

int main() {
  try {
    return Run();
  } catch (const std::exception& e) {
    // Only a program folder that cannot be told gets here: the run shows its own failures.
    std::fprintf(stderr, "Updater: %s\n", e.what());
    return 1;
  }
}
