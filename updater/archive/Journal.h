// The rollback journal of a resource archive: before a patch touches the archive, everything the
// patch will overwrite (the header, the bytes from the old index on, the old length) is saved
// beside it, with a checksum, and flushed. A complete journal left behind by an interruption is
// played back, which returns the archive to its state before the patch; an incomplete one means
// the archive was not touched yet and is just deleted.
//
// File layout (little-endian): "VDRJRNL1", old length (u64), offset of the saved bytes (u64), the
// old header (6 bytes), count of saved bytes S (u64), the S bytes, CRC-32 of all that (u32).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "platform/os/FileAccess.h"
#include "updater/archive/ArchivoRecursos.h"

namespace updater {

struct Journal {
  std::array<std::byte, kLargoCabecera> cabecera{};
  uint64_t largo = 0;                // the archive's length before the patch
  uint64_t desde = 0;                // offset of the first saved byte
  std::vector<std::byte> guardado;   // the bytes from `desde` that the patch overwrites
};

// The name a new journal gets: the archive's own path with "-journal" appended.
std::filesystem::path RutaJournal(const std::filesystem::path& archivo);

// Finds the journal of `archivo` in its folder, its name matched without regard to case.
std::optional<std::filesystem::path> BuscarJournal(const std::filesystem::path& archivo);

std::vector<std::byte> CodificarJournal(const Journal& journal);

// Decodes a journal file's bytes. Returns nullopt when they are not one complete journal.
std::optional<Journal> DecodificarJournal(std::span<const std::byte> bytes);

// Writes `journal` to `ruta`, flushes it and then its folder. On failure, deletes what it wrote
// as far as it can and throws platform::FileError.
void EscribirJournal(platform::FileAccess& fs, const std::filesystem::path& ruta,
                     const Journal& journal);

// Puts the saved bytes back into `archivo`, restores its old length and flushes it.
// Throws platform::FileError.
void DeshacerConJournal(platform::File& archivo, const Journal& journal);

// Deletes the journal `ruta` and flushes its folder. Throws platform::FileError.
void BorrarJournal(platform::FileAccess& fs, const std::filesystem::path& ruta);

enum class Recuperacion {
  kSinJournal,  // nothing pending
  kRestaurado,  // a complete journal was played back and deleted
  kDescartado,  // an incomplete journal (or one whose archive is gone) was deleted
};

// Settles a pending journal of `archivo`, if there is one. Throws platform::FileError when the
// archive cannot be restored; the journal then stays for the next attempt.
Recuperacion RecuperarArchivo(platform::FileAccess& fs, const std::filesystem::path& archivo);

}  // namespace updater
