// Patching a downloaded resource package into its resource archive, in place and crash-safe:
// the package's bytes go where the index began, the (possibly grown) index right after them, and
// the header is pointed at it. A journal beside the archive makes every interruption undoable.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/os/FileAccess.h"
#include "platform/ui/MsgBox.h"
#include "updater/archive/Journal.h"
#include "updater/archive/TipoRecurso.h"

namespace updater {

// Patches that go in one after the other (the resource packages of one run) and are made durable
// together. Each archive's journal is written before its first patch of the session and holds the
// archive as it was before the session, which every later patch of the session only overwrites
// from the journal's saved offset on or extends; Terminar flushes each patched archive and then
// deletes its journal. A crash before then undoes the session's patches of that archive whole; a
// failed patch is undone alone at once. Not copyable.
class SesionDeParches {
 public:
  explicit SesionDeParches(platform::FileAccess& fs) : fs_(fs) {}
  SesionDeParches(const SesionDeParches&) = delete;
  SesionDeParches& operator=(const SesionDeParches&) = delete;
  // Terminar, its failure left to the next recovery.
  ~SesionDeParches();

  platform::FileAccess& archivos() const noexcept { return fs_; }

  // Flushes every archive patched since the last call and deletes its journal. An archive whose
  // flush or deletion fails is rolled back to its state before the session (its journal stays
  // when even that fails); the first failure is thrown (platform::FileError) after every archive
  // was seen to.
  void Terminar();

 private:
  friend void ParchearArchivo(SesionDeParches&, const std::filesystem::path&, bool, std::string_view,
                              const std::function<std::vector<std::byte>()>&);
  struct Abierto {
    std::filesystem::path archivo, ruta;
    Journal journal;
  };
  Abierto* Buscar(const std::filesystem::path& archivo);
  void Olvidar(const std::filesystem::path& archivo);

  platform::FileAccess& fs_;
  std::vector<Abierto> abiertos_;
};

// The fixed start of the error box's text; a description of the failure follows it.
inline constexpr std::string_view kTextoErrorParcheo =
    "Se ha producido un error mientras se parcheaba. Descripcion: ";
// The application's default title.
inline constexpr std::string_view kTituloAplicacion = "Updater";

// How a patch ended.
enum class ResultadoParche {
  kHecho,                 // the resource holds the package (also when it already held it)
  kFalloDelPaquete,       // the package itself cannot go in (ErrorPaquete): trying again cannot help
  kFalloDeLaInstalacion,  // the installation's files failed (cannot be read or written, a full
                          // disk, an inconsistent archive): another try may succeed
};

// Patches the package TMP/<numero><extension of tipo> of `carpetaPrograma` into the kind's
// archive as resource `numero`. A missing package or archive is created empty. A resource that
// already holds exactly the package's bytes is left as it is. Any failure is reported in a modal
// OK box through `box` and absorbed, the archive as it was before the call (or, should even the
// rollback fail, left with its journal for the next recovery); the result says which kind it was.
// A patch outlives a crash once the archive's folder is flushed (the journal's deletion is not
// flushed here, so that one flush serves many patches); until then a crash undoes it whole.
ResultadoParche Parchear(const std::filesystem::path& carpetaPrograma, platform::MsgBox& box,
                         TipoRecurso tipo, std::string_view numero);
// The same with the given file access (tests inject faults through it).
ResultadoParche Parchear(platform::FileAccess& fs, const std::filesystem::path& carpetaPrograma,
                         platform::MsgBox& box, TipoRecurso tipo, std::string_view numero);
// The same as one patch of `sesion`: durable only once the session is terminated.
ResultadoParche Parchear(SesionDeParches& sesion, const std::filesystem::path& carpetaPrograma,
                         platform::MsgBox& box, TipoRecurso tipo, std::string_view numero);
// The same with the package read from `paquete` (any name) instead of TMP/<numero><extension>.
ResultadoParche Parchear(SesionDeParches& sesion, const std::filesystem::path& carpetaPrograma,
                         platform::MsgBox& box, TipoRecurso tipo, std::string_view numero,
                         const std::filesystem::path& paquete);

// Rolls back the pending journals of all three archives of `carpetaPrograma`. The update run
// calls it before anything else. Throws platform::FileError when an archive with a pending
// journal cannot be restored.
void RecuperarArchivos(const std::filesystem::path& carpetaPrograma);
void RecuperarArchivos(platform::FileAccess& fs, const std::filesystem::path& carpetaPrograma);

// The patching proper, shared by Parchear and the vdr tool: first settles a pending journal of
// `archivo`, then puts the bytes returned by `leerPaquete` (called once the archive's header and
// index are read) in as resource `numero`, a whole decimal number, unless that resource already
// holds exactly those bytes (then nothing is written). `crearArchivo`: a missing
// archive is created empty (and then fails as too short). Throws ErrorPaquete for a fault of the
// package, ErrorArchivo or platform::FileError with a Spanish description; the archive is then as before, or, when even
// the rollback failed, left with its journal for the next recovery. As with Parchear, the patch
// outlives a crash once the caller has flushed the archive's folder.
void ParchearArchivo(platform::FileAccess& fs, const std::filesystem::path& archivo,
                     bool crearArchivo, std::string_view numero,
                     const std::function<std::vector<std::byte>()>& leerPaquete);
// The same as one patch of `sesion` (a pending journal is settled only when the session did not
// write it).
void ParchearArchivo(SesionDeParches& sesion, const std::filesystem::path& archivo, bool crearArchivo,
                     std::string_view numero, const std::function<std::vector<std::byte>()>& leerPaquete);

}  // namespace updater
