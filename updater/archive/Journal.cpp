/*
 * Turns the undo data of one patch into a checksummed byte block and back, and uses it to return
 * an archive to its earlier content. Recovery finds the journal beside the archive, checks its
 * length and decodes it; only a journal that passes both is played back. Order carries the
 * guarantee: the journal is flushed before its writer returns, and it is deleted only after the
 * restored archive has been flushed. An interruption at any step of the playback therefore leaves
 * a journal that can be played again.
 */
#include "updater/archive/Journal.h"

#include <cstring>
#include <string_view>

#include "platform/os/CaseInsensitivePath.h"
#include "platform/os/PathText.h"
#include "updater/archive/LittleEndian.h"

namespace updater {
namespace {

constexpr std::string_view kMagia = "VDRJRNL1";
// Magic at 0, `largo` at 8, `desde` at 16, header at 24, byte count at 30: 38 bytes with the
// 6-byte header, so the shortest journal, with nothing saved, takes 42. The coder, the decoder and
// RecuperarArchivo use these offsets directly and must change together.
constexpr size_t kLargoFijo = 8 + 8 + 8 + kLargoCabecera + 8;
constexpr size_t kLargoCrc = 4;

// Table-driven CRC-32, low bit first. The table is built on the first call; each input byte, XORed
// with the low byte of `c`, picks the entry that replaces eight single-bit steps.
uint32_t Crc32(std::span<const std::byte> bytes) noexcept {
  static const auto tabla = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (std::byte b : bytes) c = tabla[(c ^ std::to_integer<uint32_t>(b)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

}  // namespace

std::filesystem::path RutaJournal(const std::filesystem::path& archivo) {
  std::filesystem::path ruta = archivo;
  ruta += "-journal";
  return ruta;
}

std::optional<std::filesystem::path> BuscarJournal(const std::filesystem::path& archivo) {
  // A bare file name has an empty parent path, so the current folder is searched instead.
  return platform::FindIgnoringCase(archivo.parent_path().empty() ? "." : archivo.parent_path(),
                                    platform::PathText(archivo.filename()) + "-journal");
}

std::vector<std::byte> CodificarJournal(const Journal& journal) {
  std::vector<std::byte> bytes(kLargoFijo + journal.guardado.size() + kLargoCrc);
  const std::span<std::byte> out(bytes);
  std::memcpy(out.data(), kMagia.data(), kMagia.size());
  PonerLE<uint64_t>(out.subspan(8), journal.largo);
  PonerLE<uint64_t>(out.subspan(16), journal.desde);
  std::memcpy(out.data() + 24, journal.cabecera.data(), kLargoCabecera);
  PonerLE<uint64_t>(out.subspan(24 + kLargoCabecera), journal.guardado.size());
  // An empty vector may hand out a null pointer, which memcpy must not get even for zero bytes.
  if (!journal.guardado.empty()) {
    std::memcpy(out.data() + kLargoFijo, journal.guardado.data(), journal.guardado.size());
  }
  // The checksum goes in last because it covers every byte before it.
  const size_t cuerpo = bytes.size() - kLargoCrc;
  PonerLE<uint32_t>(out.subspan(cuerpo), Crc32(out.first(cuerpo)));
  return bytes;
}

std::optional<Journal> DecodificarJournal(std::span<const std::byte> bytes) {
  // Comes first: the reads at fixed offsets below, and the subtraction that checks the count, rely
  // on at least 42 bytes.
  if (bytes.size() < kLargoFijo + kLargoCrc) return std::nullopt;
  if (std::memcmp(bytes.data(), kMagia.data(), kMagia.size()) != 0) return std::nullopt;
  const uint64_t guardados = LeerLE<uint64_t>(bytes.subspan(24 + kLargoCabecera));
  // Equality refuses trailing bytes as well as missing ones: a count of 16 fits only a journal of
  // 38 + 16 + 4 = 58 bytes.
  if (guardados != bytes.size() - kLargoFijo - kLargoCrc) return std::nullopt;
  const size_t cuerpo = bytes.size() - kLargoCrc;
  if (LeerLE<uint32_t>(bytes.subspan(cuerpo)) != Crc32(bytes.first(cuerpo))) return std::nullopt;
  Journal journal;
  journal.largo = LeerLE<uint64_t>(bytes.subspan(8));
  journal.desde = LeerLE<uint64_t>(bytes.subspan(16));
  std::memcpy(journal.cabecera.data(), bytes.data() + 24, kLargoCabecera);
  journal.guardado.assign(bytes.begin() + kLargoFijo, bytes.begin() + static_cast<ptrdiff_t>(cuerpo));
  // A checksum that matches by chance cannot make us write outside the old file.
  if (journal.desde > journal.largo || journal.guardado.size() > journal.largo - journal.desde) {
    return std::nullopt;
  }
  return journal;
}

void EscribirJournal(platform::FileAccess& fs, const std::filesystem::path& ruta,
                     const Journal& journal) {
  try {
    auto archivo = fs.Open(ruta, platform::OpenMode::kCreateTruncate);
    archivo->WriteAt(0, CodificarJournal(journal));
    archivo->Sync();
    fs.SyncFolder(ruta.parent_path());
  } catch (const platform::FileError&) {
    // Incomplete or not yet durable: the archive is untouched, so the journal is not needed.
    // Were this deletion to fail too, recovery would still see an incomplete journal or play
    // back one that restores the untouched bytes.
    try {
      if (fs.Exists(ruta)) fs.Remove(ruta);
    } catch (const platform::FileError&) {
    }
    // Rethrows the write error, since a failure of the deletion has already been swallowed by the
    // inner handler.
    throw;
  }
}

// Header and saved bytes go back first, then Truncate cuts off whatever the patch added beyond the
// old end. Nothing here depends on the archive's current content, so repeating it after an
// interruption gives the same result.
void DeshacerConJournal(platform::File& archivo, const Journal& journal) {
  archivo.WriteAt(0, journal.cabecera);
  if (!journal.guardado.empty()) archivo.WriteAt(journal.desde, journal.guardado);
  archivo.Truncate(journal.largo);
  archivo.Sync();
}

void BorrarJournal(platform::FileAccess& fs, const std::filesystem::path& ruta) {
  fs.Remove(ruta);
  // Without this flush a power cut could bring the deleted name back, and a later recovery would
  // undo a finished patch.
  fs.SyncFolder(ruta.parent_path());
}

Recuperacion RecuperarArchivo(platform::FileAccess& fs, const std::filesystem::path& archivo) {
  const auto ruta = BuscarJournal(archivo);
  if (!ruta) return Recuperacion::kSinJournal;
  std::optional<Journal> journal;
  {
    auto file = fs.Open(*ruta, platform::OpenMode::kRead);
    const uint64_t largo = file->Size();
    // The fixed part gives the length a complete journal has; anything else is not read at all.
    std::array<std::byte, kLargoFijo> fijo{};
    if (largo >= kLargoFijo + kLargoCrc && file->ReadAt(0, fijo) == fijo.size() &&
        LeerLE<uint64_t>(std::span<const std::byte>(fijo).subspan(24 + kLargoCabecera)) ==
            largo - kLargoFijo - kLargoCrc) {
      journal = DecodificarJournal(platform::ReadAll(*file));
    }
  }
  // Without the archive there is nothing the journal could restore.
  if (journal && fs.Exists(archivo)) {
    auto file = fs.Open(archivo, platform::OpenMode::kReadWrite);
    DeshacerConJournal(*file, *journal);
    // Reached only if the playback and its flush did not throw; otherwise the journal stays.
    BorrarJournal(fs, *ruta);
    return Recuperacion::kRestaurado;
  }
  BorrarJournal(fs, *ruta);
  return Recuperacion::kDescartado;
}

}  // namespace updater
