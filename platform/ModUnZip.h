// Zip extraction over a folder: the stand-in for the platform's zip library. Every entry lands in
// the target folder with its stored folders; existing files are replaced silently and nothing is
// ever written outside the target folder.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

// The outcome of one extraction. `descripcion` is empty on success and otherwise a complete
// Spanish sentence that names the package and says what went wrong and what was left changed.
struct ResultadoDescomprimir {
  bool exito = false;
  std::string descripcion;

  explicit operator bool() const noexcept { return exito; }
};

// Extracts every entry of the zip file `zip` into `carpeta`, recreating the entries' stored
// folders ("/" and "\" both separate folders; names are used byte for byte, UTF-8 names as UTF-8).
// Existing folders and files are matched without regard to case, so `graficos/x.bmp` lands in an
// existing `Graficos/` folder and replaces an existing `X.BMP`; new names are created as stored.
//
// The package is checked before anything is written: an entry whose path is absolute (also "\x"
// or "C:\x"), climbs with "..", would pass through a symbolic link inside `carpeta`, is itself a
// link, device or other special file, is encrypted, or whose path needs a folder where a file is
// (or the reverse), makes the whole package refused. Each file is then written to a temporary name
// beside its target; only when every entry was read and written completely are the temporaries
// renamed over their targets in package order, so a running program can be replaced and a damaged
// package or a full disk leaves `carpeta` as it was (folders made for it are removed again). A
// replaced file keeps its permission bits; a new one takes the entry's, less the umask.
// Memory use does not depend on the package's size: each entry is streamed.
//
// Returns exito = true when every entry was extracted (an empty zip extracts nothing and
// succeeds). Returns exito = false with a description when the zip is missing, damaged, not a zip,
// refused as above, or a folder or file could not be written; then nothing was changed, except
// when a rename of the final step failed, which the description says.
// REQUIRES: `carpeta` names an existing folder. Not safe against other processes changing
// `carpeta` during the call.
ResultadoDescomprimir Descomprimir(const std::filesystem::path& zip,
                                   const std::filesystem::path& carpeta);

}  // namespace platform
