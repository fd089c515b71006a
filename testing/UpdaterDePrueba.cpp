// A stand-in for Updater.exe in the crash tests of its own replacement (ReemplazoDelPrograma_test):
// copied into a folder as Updater.exe, it does what a run does around a package that carries a new
// version of the program, with the same code, and ends itself at the step named by the variable
// VALDORIA_MATAR_EN as a kill would (exit status 99, nothing cleaned up). The new version is its
// own bytes with kMarcaNueva appended, a program that starts as well. Exit status:
//   UpdaterDePrueba instalar   the finishing copy's process id (0 for none): the cleanup of a run's
//                              start, the package's file staged beside the program and renamed
//                              over it, the finishing started at the run's end
//   UpdaterDePrueba correr     the same, for a run that installs nothing
//   UpdaterDePrueba version    1 for the old program, 2 for the new one
// Started with no argument under the finishing copy's name, it finishes the replacement. Its own
// failures have odd statuses from 11 on: never a process id, which Windows makes a multiple of 4.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/os/ProgramFolder.h"
#include "platform/os/ProgramReplacement.h"
#include "platform/os/TemporaryName.h"
#include "platform/zip/TargetFolder.h"
#include "testing/UpdaterDePrueba.h"
#include "updater/Limpieza.h"

namespace {

void MatarEn(const char* paso) {
  const char* elegido = std::getenv("VALDORIA_MATAR_EN");
  if (elegido != nullptr && std::strcmp(elegido, paso) == 0) ::TerminateProcess(::GetCurrentProcess(), prueba::kMatado);
}

void MatarEnPaso(platform::ReplacementStep step) {
  switch (step) {
    case platform::ReplacementStep::kCopyMade: return MatarEn(prueba::kCopiaHecha);
    case platform::ReplacementStep::kBeforeRename: return MatarEn(prueba::kAntesDeRenombrar);
    case platform::ReplacementStep::kAfterRename: return MatarEn(prueba::kDespuesDeRenombrar);
  }
}

std::string Leer(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// What an extraction does with the package's Updater.exe: written to a temporary beside it, then
// put in its place.
int Instalar(const std::filesystem::path& programa) {
  int error = 0;
  const std::unique_ptr<platform::TargetFolder> carpeta = platform::OpenTargetFolder(programa.parent_path(), error);
  if (!carpeta) return 11;
  const std::string temporal =
      platform::TemporaryName(platform::TemporaryKind::kExtraction, {}, std::to_string(::GetCurrentProcessId()) + "-1-1");
  std::unique_ptr<platform::TargetFile> archivo;
  if (carpeta->CreateFile(0, temporal, 0644, archivo) != 0) return 13;
  const std::string nuevo = Leer(programa) + prueba::kMarcaNueva;
  if (archivo->Write(std::as_bytes(std::span(nuevo)), 0) != 0 || archivo->Finish(std::nullopt, std::nullopt) != 0) return 15;
  MatarEn(prueba::kAntesDeReemplazar);
  if (carpeta->Replace(0, temporal, programa.filename().string()) != 0) return 17;
  MatarEn(prueba::kDespuesDeReemplazar);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (platform::FinishReplacementIfFinisher(MatarEnPaso)) return 0;
  if (argc != 2) return 19;
  const std::filesystem::path programa = platform::ProgramFile();
  const std::string orden = argv[1];
  if (orden == "version") return Leer(programa).ends_with(prueba::kMarcaNueva) ? 2 : 1;
  if (orden != "instalar" && orden != "correr") return 21;
  updater::LimpiarTemporales(programa.parent_path());
  if (orden == "instalar") {
    if (int fallo = Instalar(programa)) return fallo;
  }
  return static_cast<int>(platform::StartReplacementFinisher(MatarEnPaso));
}
