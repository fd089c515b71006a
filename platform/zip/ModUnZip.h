// Zip extraction over a folder: the stand-in for the platform's zip library. Every entry lands in
// the target folder with its stored folders; existing files are replaced silently and nothing is
// ever written outside the target folder. Written once for every platform: the reading of the
// package (ZipReader.h) and the file operations (TargetFolder.h) have a form per platform.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The outcome of one extraction. `descripcion` is empty on success and otherwise a complete
// Spanish sentence that names the package and says what went wrong and what was left changed.
struct ResultadoDescomprimir {
  bool exito = false;
  std::string descripcion;

  explicit operator bool() const noexcept { return exito; }
};

// Extracts every entry of the zip file `zip` into `carpeta`, recreating the entries' stored
// folders ("/" and "\" both separate folders; names are used byte for byte, names the zip flags
// as UTF-8 as UTF-8, whatever the locale). Existing folders and files are matched without regard
// to case, so `graficos/x.bmp` lands in an existing `Graficos/` folder and replaces an existing
// `X.BMP`; new names are created as stored. Nothing is asked and nothing is printed.
//
// The package is checked before anything is written: an entry whose path is absolute (also "\x"
// or "C:\x"), climbs with "..", would pass through or replace a symbolic link inside `carpeta`,
// is itself a link, device or other special file, is encrypted, or needs a folder where a file
// is (or the reverse), makes the whole package refused. Each folder is looked up once for the
// whole package, and reached from the one above it, never through a link. Each file is then streamed to a hidden
// temporary beside its target; only when every entry has been read and written completely are
// the temporaries renamed over their targets, in package order (a later entry of the same name
// wins). So a running program can be replaced, and a damaged package, a refused entry or a full
// disk leaves `carpeta` as it was (folders made for the package are removed again). A replaced
// file keeps its permission bits; a new one takes the stored bits less the umask; stored times
// are restored where the file system allows. Memory use grows neither with the package's size nor
// with its number of entries: beyond a fixed amount, what is kept of each entry until the last
// step goes to an unnamed scratch file in `carpeta` that is gone when the call returns.
//
// Returns exito = true when every entry was extracted (an empty zip extracts nothing and
// succeeds). Returns exito = false with a description when the zip is missing, damaged or not a
// zip, is refused as above, or a folder or file cannot be written; then nothing was changed,
// unless a rename of the last step failed after others had been made, which the description
// says ("El paquete quedó instalado en parte.").
// REQUIRES: `carpeta` names an existing folder, and no other process changes it during the call.
ResultadoDescomprimir Descomprimir(const std::filesystem::path& zip,
                                   const std::filesystem::path& carpeta);

}  // namespace platform
