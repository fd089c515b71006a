#include "platform/ModUnZip.h"

#include <archive.h>
#include <archive_entry.h>
#include <limits.h>
#include <locale.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/ErrnoText.h"
#include "platform/RegularFile.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The check reads only headers, and every header costs a seek and one block: small blocks. The
// extraction reads the data in order: blocks big enough to cost few system calls.
constexpr size_t kHeaderBlock = 4 * 1024;
constexpr size_t kDataBlock = 64 * 1024;

struct ReadFree {
  void operator()(archive* a) const noexcept { archive_read_free(a); }
};
struct WriteFree {
  void operator()(archive* a) const noexcept { archive_write_free(a); }
};
struct EntryFree {
  void operator()(archive_entry* e) const noexcept { archive_entry_free(e); }
};
using Reader = std::unique_ptr<archive, ReadFree>;
using Writer = std::unique_ptr<archive, WriteFree>;
using Entry = std::unique_ptr<archive_entry, EntryFree>;

// Zip names flagged as UTF-8 are converted by the library to the thread's character set, which
// fails for every non-ASCII name in the "C" locale. A UTF-8 character type for this thread only
// makes that conversion the identity, so names reach the disk byte for byte.
class Utf8NamesOnThisThread {
 public:
  Utf8NamesOnThisThread() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{})) {
    if (locale_ != locale_t{}) previous_ = uselocale(locale_);
  }
  ~Utf8NamesOnThisThread() {
    if (locale_ == locale_t{}) return;
    uselocale(previous_);
    freelocale(locale_);
  }
  Utf8NamesOnThisThread(const Utf8NamesOnThisThread&) = delete;
  Utf8NamesOnThisThread& operator=(const Utf8NamesOnThisThread&) = delete;

 private:
  locale_t locale_;
  locale_t previous_{};
};

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string Quoted(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out.append(1, '"').append(s).append(1, '"');
  return out;
}

// Why a stored name is refused, or the folder components it names ("." and empty ones dropped).
struct StoredPath {
  std::vector<std::string> parts;
  std::string refusal;
};

StoredPath SplitStoredName(std::string_view name) {
  StoredPath out;
  const bool drive = name.size() >= 2 && name[1] == ':' &&
                     ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  if (name.empty()) {
    out.refusal = "una entrada no tiene nombre";
    return out;
  }
  if (name[0] == '/' || name[0] == '\\' || drive) {
    out.refusal = "la entrada " + Quoted(name) + " tiene una ruta absoluta";
    return out;
  }
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    if (part == "..") {
      out.refusal = "la entrada " + Quoted(name) + " sale de la carpeta de destino con \"..\"";
      out.parts.clear();
      return out;
    }
    if (!part.empty() && part != ".") out.parts.emplace_back(part);
    start = end + 1;
  }
  return out;
}

// A zip without entries is its end record alone, which the library's reader does not take for a
// zip: recognise it here, so that an empty package succeeds like any other.
bool IsEmptyZip(const fs::path& zip) {
  constexpr size_t kEndRecord = 22;
  std::error_code ec;
  const uintmax_t size = fs::file_size(zip, ec);
  if (ec || size < kEndRecord || size > kEndRecord + 0xffff) return false;
  std::ifstream in(zip, std::ios::binary);
  uint8_t record[kEndRecord];
  if (!in.read(reinterpret_cast<char*>(record), kEndRecord)) return false;
  auto u16 = [&](size_t at) { return static_cast<uint32_t>(record[at] | record[at + 1] << 8); };
  return std::memcmp(record, "PK\x05\x06", 4) == 0 && u16(8) == 0 && u16(10) == 0 &&
         u16(20) == size - kEndRecord;
}

class Extraction {
 public:
  Extraction(const fs::path& zip, const fs::path& carpeta) : zip_(zip), package_(zip.filename().string()) {
    std::error_code ec;
    root_ = fs::canonical(carpeta, ec);
    if (ec) root_ = carpeta;
  }
  ~Extraction() { RollBack(); }
  Extraction(const Extraction&) = delete;
  Extraction& operator=(const Extraction&) = delete;

  ResultadoDescomprimir Run() {
    if (IsEmptyZip(zip_)) return {true, {}};
    if (auto failure = Check()) return Fail(*failure);
    if (auto failure = Stage()) return Fail(*failure);
    if (auto failure = Commit()) return Fail(*failure);
    return {true, {}};
  }

 private:
  struct Pending {
    fs::path temporary;
    fs::path target;
  };

  static ResultadoDescomprimir Fail(std::string description) { return {false, std::move(description)}; }

  std::string Refused(const std::string& reason) const {
    return "Se rechazó el paquete " + package_ + ": " + reason + ". No se modificó nada.";
  }
  std::string Damaged(archive* a) const {
    const char* detail = archive_error_string(a);
    return "El paquete " + package_ + " está dañado o no es un archivo zip (" +
           (detail ? detail : "formato desconocido") + "). No se modificó nada.";
  }
  std::string WriteFailed(const fs::path& path, const std::string& why) const {
    return "No se pudo descomprimir el paquete " + package_ + ": no se pudo escribir " +
           path.string() + " (" + why + "). No se modificó nada.";
  }

  std::optional<std::string> Open(Reader& reader, size_t block) const {
    struct stat st {};
    if (::stat(zip_.c_str(), &st) != 0) {
      if (errno == ENOENT) return "No se encontró el paquete " + package_ + ".";
      return "No se pudo abrir el paquete " + package_ + " (" + DescribeErrno(errno) + ").";
    }
    reader.reset(archive_read_new());
    if (!reader) return "No se pudo abrir el paquete " + package_ + " (no queda memoria).";
    // The central directory, not the local headers, is what every zip tool lists: read by it.
    archive_read_support_format_zip_seekable(reader.get());
    if (archive_read_open_filename(reader.get(), zip_.c_str(), block) != ARCHIVE_OK) {
      return Damaged(reader.get());
    }
    return std::nullopt;
  }

  // Reads the next header into `entry`; nullopt with entry == nullptr at the end of the package.
  std::optional<std::string> Next(archive* reader, archive_entry*& entry) const {
    const int rc = archive_read_next_header(reader, &entry);
    if (rc == ARCHIVE_EOF) {
      entry = nullptr;
      return std::nullopt;
    }
    if (rc != ARCHIVE_OK || archive_entry_pathname(entry) == nullptr) return Damaged(reader);
    return std::nullopt;
  }

  // Why the entry as a whole is refused, independently of the disk.
  static std::optional<std::string> RefuseKind(archive_entry* entry, const std::string& name) {
    if (archive_entry_hardlink(entry) != nullptr) return "la entrada " + Quoted(name) + " es un enlace duro";
    switch (archive_entry_filetype(entry)) {
      case AE_IFREG:
      case AE_IFDIR: break;
      case AE_IFLNK: return "la entrada " + Quoted(name) + " es un enlace simbólico";
      default: return "la entrada " + Quoted(name) + " es un dispositivo o un archivo especial";
    }
    if (archive_entry_is_encrypted(entry)) return "la entrada " + Quoted(name) + " está cifrada";
    return std::nullopt;
  }

  // Walks the existing part of the entry's path on disk without following anything.
  std::optional<std::string> RefuseOnDisk(const StoredPath& path, bool is_folder,
                                          const std::string& name) {
    fs::path current = root_;
    std::string key;
    for (size_t i = 0; i < path.parts.size(); ++i) {
      const bool last = i + 1 == path.parts.size();
      key += '/';
      key += Lower(path.parts[i]);
      // Folders already walked by an earlier entry: a real folder, or missing (all below is new).
      if (!last) {
        if (auto known = checked_.find(key); known != checked_.end()) {
          if (!known->second) return std::nullopt;
          current = *known->second;
          continue;
        }
      }
      const auto found = Find(current, path.parts[i]);
      if (!found) {
        if (!last) checked_.emplace(key, std::nullopt);
        return std::nullopt;
      }
      const mode_t type = found->mode & S_IFMT;
      if (type == S_IFLNK) {
        return "la entrada " + Quoted(name) + (last ? " reemplazaría" : " pasaría por") +
               " el enlace simbólico " + found->path.string();
      }
      if (type == S_IFDIR) {
        if (last && !is_folder) {
          return "la entrada " + Quoted(name) + " es un archivo y ya existe la carpeta " +
                 found->path.string();
        }
      } else if (!last || is_folder) {
        return "la entrada " + Quoted(name) + " necesita una carpeta donde ya existe " +
               found->path.string();
      } else if (type != S_IFREG) {
        return "la entrada " + Quoted(name) + " reemplazaría el archivo especial " +
               found->path.string();
      }
      if (!last) checked_.emplace(key, found->path);
      current = found->path;
    }
    return std::nullopt;
  }

  std::optional<std::string> Check() {
    Reader reader;
    if (auto failure = Open(reader, kHeaderBlock)) return failure;
    for (;;) {
      archive_entry* entry = nullptr;
      if (auto failure = Next(reader.get(), entry)) return failure;
      if (entry == nullptr) return std::nullopt;
      const std::string name = archive_entry_pathname(entry);
      if (auto reason = RefuseKind(entry, name)) return Refused(*reason);
      const StoredPath path = SplitStoredName(name);
      if (!path.refusal.empty()) return Refused(path.refusal);
      const bool is_folder = archive_entry_filetype(entry) == AE_IFDIR;
      if (path.parts.empty() && !is_folder) {
        return Refused("la entrada " + Quoted(name) + " no tiene nombre");
      }
      if (auto reason = RefuseOnDisk(path, is_folder, name)) return Refused(*reason);
    }
  }

  // The entry of `folder` named `name` without regard to case, as FindIgnoringCase finds it
  // (an exact match wins, then the first in byte order), but listing each folder only once:
  // a package of many files into one folder must not read that folder once per file.
  struct Found {
    fs::path path;
    mode_t mode;
  };
  std::optional<Found> Find(const fs::path& folder, const std::string& name) {
    fs::path exact = folder / name;
    struct stat st {};
    if (::lstat(exact.c_str(), &st) == 0) return Found{std::move(exact), st.st_mode};
    auto [listing, fresh] = listings_.try_emplace(folder.native());
    if (fresh) {
      std::error_code ec;
      for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        listing->second[Lower(entry)].push_back(std::move(entry));
      }
    }
    const auto names = listing->second.find(Lower(name));
    if (names == listing->second.end() || names->second.empty()) return std::nullopt;
    fs::path found = folder / *std::min_element(names->second.begin(), names->second.end());
    if (::lstat(found.c_str(), &st) != 0) return std::nullopt;
    return Found{std::move(found), st.st_mode};
  }

  bool Inside(const fs::path& folder) const {
    char resolved[PATH_MAX];
    if (::realpath(folder.c_str(), resolved) == nullptr) return false;
    const std::string_view real(resolved);
    const std::string& root = root_.native();
    if (real == root) return true;
    return real.size() > root.size() && real.compare(0, root.size(), root) == 0 &&
           (real[root.size()] == '/' || root == "/");
  }

  // The folder named by the first `count` parts, made where missing. The key of a folder or file
  // is its stored path in lower case, so that differently cased names of one package meet.
  std::optional<std::string> Folder(const StoredPath& path, size_t count, const std::string& name,
                                    fs::path& folder) {
    folder = root_;
    std::string key;
    for (size_t i = 0; i < count; ++i) {
      key += '/';
      key += Lower(path.parts[i]);
      if (auto known = folders_.find(key); known != folders_.end()) {
        folder = known->second;
        continue;
      }
      if (auto file = files_.find(key); file != files_.end()) {
        return "No se pudo descomprimir el paquete " + package_ + ": la entrada " + Quoted(name) +
               " necesita una carpeta donde el paquete ya tiene el archivo " + file->second.path.string() +
               ". No se modificó nada.";
      }
      fs::path next;
      if (auto found = Find(folder, path.parts[i])) {
        if (!S_ISDIR(found->mode)) {
          return Refused("la entrada " + Quoted(name) + " necesita una carpeta donde ya existe " +
                         found->path.string());
        }
        next = std::move(found->path);
      } else {
        next = folder / path.parts[i];
        if (::mkdir(next.c_str(), 0777) != 0) return WriteFailed(next, DescribeErrno(errno));
        made_.push_back(next);
        if (auto listing = listings_.find(folder.native()); listing != listings_.end()) {
          listing->second[Lower(path.parts[i])].push_back(path.parts[i]);
        }
        listings_[next.native()];
      }
      if (!Inside(next)) {
        return Refused("la entrada " + Quoted(name) + " quedaría fuera de la carpeta de destino");
      }
      folders_.emplace(key, next);
      folder = std::move(next);
    }
    return std::nullopt;
  }

  // A hidden name beside the target that no other run can be using; the exclusive create of the
  // writer refuses it should it exist all the same.
  fs::path TemporaryIn(const fs::path& folder) {
    if (stem_.empty()) {
      stem_ = ".unzip-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()) + "-";
    }
    return folder / (stem_ + std::to_string(++counter_) + ".tmp");
  }

  std::optional<std::string> StageFile(archive* reader, archive* writer, archive_entry* entry,
                                       const StoredPath& path, const std::string& name) {
    fs::path folder;
    if (auto failure = Folder(path, path.parts.size() - 1, name, folder)) return failure;
    const std::string& last = path.parts.back();
    std::string key;
    for (const auto& part : path.parts) key += '/' + Lower(part);

    fs::path target;
    std::optional<mode_t> existing;
    if (auto known = files_.find(key); known != files_.end()) {
      target = known->second.path;
      existing = known->second.mode;
    } else if (auto found = Find(folder, last)) {
      target = std::move(found->path);
      existing = found->mode;
    } else {
      target = folder / last;
    }
    // Found now rather than by the final rename, when other files would already be replaced.
    if (last.size() > NAME_MAX) return WriteFailed(target, DescribeErrno(ENAMETOOLONG));
    mode_t mode = archive_entry_perm(entry) & 0777;
    if (existing) {
      if (!S_ISREG(*existing)) {
        return Refused("la entrada " + Quoted(name) + " reemplazaría " + target.string() +
                       ", que no es un archivo");
      }
      mode = *existing & 0777;
    }

    const fs::path temporary = TemporaryIn(folder);
    Entry copy(archive_entry_clone(entry));
    if (!copy) return WriteFailed(temporary, "no queda memoria");
    archive_entry_set_pathname(copy.get(), temporary.c_str());
    archive_entry_set_perm(copy.get(), mode);
    // From here the temporary may exist and must go if anything fails.
    pending_.push_back({temporary, target});
    if (archive_write_header(writer, copy.get()) != ARCHIVE_OK) {
      return WriteFailed(temporary, WriterError(writer));
    }
    for (;;) {
      const void* block = nullptr;
      size_t size = 0;
      la_int64_t offset = 0;
      const int rc = archive_read_data_block(reader, &block, &size, &offset);
      if (rc == ARCHIVE_EOF) break;
      if (rc != ARCHIVE_OK) {
        const char* detail = archive_error_string(reader);
        return "El paquete " + package_ + " está dañado: no se pudo leer la entrada " + Quoted(name) +
               " (" + (detail ? detail : "error de lectura") + "). No se modificó nada.";
      }
      if (archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK) {
        return WriteFailed(target, WriterError(writer));
      }
    }
    // A warning here means only that the stored time or bits could not be set: the data is whole.
    if (archive_write_finish_entry(writer) < ARCHIVE_WARN) return WriteFailed(target, WriterError(writer));
    // The library applies the umask to the bits it is given; a replaced file keeps its own exactly.
    if (existing) ::chmod(temporary.c_str(), *existing & 07777);
    // A later entry of the same name replaces what this one replaces, with the same bits.
    files_.insert_or_assign(key, Found{target, existing.value_or(S_IFREG | mode)});
    return std::nullopt;
  }

  static std::string WriterError(archive* writer) {
    const int error = archive_errno(writer);
    if (error > 0) return DescribeErrno(error);
    const char* detail = archive_error_string(writer);
    return detail ? detail : "error de escritura";
  }

  std::optional<std::string> Stage() {
    Reader reader;
    if (auto failure = Open(reader, kDataBlock)) return failure;
    Writer writer(archive_write_disk_new());
    if (!writer) return WriteFailed(root_, "no queda memoria");
    // Our own checks come first; the library's refuse the same things a second time. Stored
    // absolute paths are refused by Check: the temporary's path is absolute by construction.
    archive_write_disk_set_options(
        writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_NO_OVERWRITE | ARCHIVE_EXTRACT_NO_AUTODIR |
                          ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    for (;;) {
      archive_entry* entry = nullptr;
      if (auto failure = Next(reader.get(), entry)) return failure;
      if (entry == nullptr) return std::nullopt;
      const std::string name = archive_entry_pathname(entry);
      // The same central directory as in Check, read again: refuse anything it did not see.
      if (auto reason = RefuseKind(entry, name)) return Refused(*reason);
      const StoredPath path = SplitStoredName(name);
      if (!path.refusal.empty()) return Refused(path.refusal);
      if (archive_entry_filetype(entry) == AE_IFDIR) {
        fs::path folder;
        if (auto failure = Folder(path, path.parts.size(), name, folder)) return failure;
        continue;
      }
      if (path.parts.empty()) return Refused("la entrada " + Quoted(name) + " no tiene nombre");
      if (auto failure = StageFile(reader.get(), writer.get(), entry, path, name)) return failure;
    }
  }

  std::optional<std::string> Commit() {
    for (size_t i = 0; i < pending_.size(); ++i) {
      if (::rename(pending_[i].temporary.c_str(), pending_[i].target.c_str()) != 0) {
        const int error = errno;
        std::string description = "No se pudo terminar de descomprimir el paquete " + package_ +
                                  ": no se pudo reemplazar " + pending_[i].target.string() + " (" +
                                  DescribeErrno(error) + ").";
        description += i > 0 ? " El paquete quedó instalado en parte." : " No se modificó nada.";
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(i));
        return description;
      }
    }
    pending_.clear();
    made_.clear();
    return std::nullopt;
  }

  // Leaves the folder as it was: temporaries removed, folders made for this package removed
  // (innermost first) if they are empty again.
  void RollBack() noexcept {
    for (const auto& p : pending_) ::unlink(p.temporary.c_str());
    pending_.clear();
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) ::rmdir(it->c_str());
    made_.clear();
  }

  fs::path zip_;
  std::string package_;
  fs::path root_;
  std::unordered_map<std::string, std::unordered_map<std::string, std::vector<std::string>>> listings_;
  std::unordered_map<std::string, fs::path> folders_;
  std::unordered_map<std::string, Found> files_;
  std::unordered_map<std::string, std::optional<fs::path>> checked_;
  std::vector<Pending> pending_;
  std::vector<fs::path> made_;
  std::string stem_;
  uint64_t counter_ = 0;
};

}  // namespace

ResultadoDescomprimir Descomprimir(const fs::path& zip, const fs::path& carpeta) {
  // Opening a FIFO to read it would wait for a writer forever.
  if (struct stat st {}; ::stat(zip.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    return {false, "No se pudo descomprimir el paquete " + zip.filename().string() + ": " +
                       DescribeNotRegular(st.st_mode) + ". No se modificó nada."};
  }
  Utf8NamesOnThisThread utf8_names;
  try {
    Extraction extraction(zip, carpeta);
    return extraction.Run();
  } catch (const std::exception& e) {
    return {false, "No se pudo descomprimir el paquete " + zip.filename().string() + " (" + e.what() +
                       "). No se modificó nada."};
  }
}

bool EsTemporalDeDescomprimir(std::string_view nombre) {
  // The form TemporaryIn makes: three decimal numbers between the fixed parts.
  constexpr std::string_view kInicio = ".unzip-", kFin = ".tmp";
  if (!nombre.starts_with(kInicio) || !nombre.ends_with(kFin)) return false;
  std::string_view numeros = nombre.substr(kInicio.size(), nombre.size() - kInicio.size() - kFin.size());
  for (int i = 0; i < 3; ++i) {
    const size_t digitos = numeros.find_first_not_of("0123456789");
    const size_t largo = digitos == std::string_view::npos ? numeros.size() : digitos;
    if (largo == 0) return false;
    numeros.remove_prefix(largo);
    if (i < 2) {
      if (!numeros.starts_with('-')) return false;
      numeros.remove_prefix(1);
    }
  }
  return numeros.empty();
}

}  // namespace platform
