#include "platform/zip/ModUnZip.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/os/ErrnoText.h"
#include "platform/os/PathText.h"
#include "platform/zip/TargetFolder.h"
#include "platform/os/TemporaryName.h"
#include "platform/zip/ZipReader.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The longest file name the file systems we install on take; found before the last step, when
// other files would already be replaced.
constexpr size_t kNameMax = 255;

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

// Why the entry as a whole is refused, independently of the disk.
std::optional<std::string> RefuseKind(const ZipEntry& entry) {
  const std::string name = Quoted(entry.name);
  switch (entry.kind) {
    case ZipEntryKind::File:
    case ZipEntryKind::Folder: break;
    case ZipEntryKind::HardLink: return "la entrada " + name + " es un enlace duro";
    case ZipEntryKind::SymbolicLink: return "la entrada " + name + " es un enlace simbólico";
    case ZipEntryKind::Special: return "la entrada " + name + " es un dispositivo o un archivo especial";
  }
  if (entry.encrypted) return "la entrada " + name + " está cifrada";
  return std::nullopt;
}

// A file the package writes: the name it has (or will have) on disk, and the permission bits of
// the file it replaces.
struct FileRecord {
  std::string name;
  std::optional<uint32_t> replaced_mode;
};

// A folder of the target that the package reaches: found on disk, or made by the package.
struct Node {
  uint32_t parent = 0;
  std::string name;  // as on disk, or as stored for a folder the package makes
  bool existed = false;
  bool listed = false;
  std::optional<FolderId> id;  // once opened or made
  // Keyed by the name in lower case, so that differently cased names meet.
  std::unordered_map<std::string, uint32_t> folders;
  std::unordered_map<std::string, FileRecord> files;
  // An existing folder's names in lower case -> the first in byte order; read only when an exact
  // name was missing, and only once.
  std::unordered_map<std::string, std::string> listing;
};

// Where an entry lands: its folder, and for a file its record.
struct Placement {
  uint32_t node = 0;
  FileRecord* file = nullptr;
};

class Extraction {
 public:
  Extraction(const fs::path& zip, const fs::path& carpeta)
      : zip_(zip), carpeta_(carpeta), package_(PathText(zip.filename())), root_path_(PathText(carpeta)) {
    nodes_.emplace_back();
    nodes_[0].existed = true;
    nodes_[0].id = 0;
  }
  ~Extraction() { RollBack(); }
  Extraction(const Extraction&) = delete;
  Extraction& operator=(const Extraction&) = delete;

  ResultadoDescomprimir Run() {
    // Opened before the package is read, so that a missing package is found before the folder.
    std::unique_ptr<ZipReader> reader;
    if (auto failure = Open(ZipReading::HeadersOnly, reader)) return Fail(*failure);
    int error = 0;
    folder_ = OpenTargetFolder(carpeta_, error);
    if (!folder_) return Fail(WriteFailed(root_path_, DescribeErrno(error)));
    if (auto failure = Pass(*reader, false)) return Fail(*failure);
    if (auto failure = CheckSpace()) return Fail(*failure);
    reader.reset();
    if (auto failure = Open(ZipReading::WithData, reader)) return Fail(*failure);
    if (auto failure = Pass(*reader, true)) return Fail(*failure);
    if (auto failure = Commit()) return Fail(*failure);
    return {true, {}};
  }

 private:
  // A file written to a temporary, waiting for the last step. The temporary's name is made from
  // `counter`.
  struct Pending {
    uint32_t node;
    uint32_t counter;
    const FileRecord* file;
  };

  static ResultadoDescomprimir Fail(std::string description) { return {false, std::move(description)}; }

  std::string Refused(const std::string& reason) const {
    return "Se rechazó el paquete " + package_ + ": " + reason + ". No se modificó nada.";
  }
  std::string Damaged(const std::string& detail) const {
    return "El paquete " + package_ + " está dañado o no es un archivo zip (" +
           (detail.empty() ? "formato desconocido" : detail) + "). No se modificó nada.";
  }
  std::string WriteFailed(const std::string& path, const std::string& why) const {
    return "No se pudo descomprimir el paquete " + package_ + ": no se pudo escribir " + path + " (" + why +
           "). No se modificó nada.";
  }

  // The path of `name` in folder `node`, for descriptions.
  std::string Shown(uint32_t node, std::string_view name = {}) const {
    std::string rel(name);
    for (uint32_t n = node; n != 0; n = nodes_[n].parent) rel = nodes_[n].name + (rel.empty() ? "" : "/") + rel;
    return rel.empty() ? root_path_ : root_path_ + "/" + rel;
  }

  std::optional<std::string> Open(ZipReading reading, std::unique_ptr<ZipReader>& reader) const {
    ZipOpenFailure failure{};
    reader = OpenZipReader(zip_, reading, failure);
    if (reader) return std::nullopt;
    switch (failure.kind) {
      case ZipOpenFailure::Missing: return "No se encontró el paquete " + package_ + ".";
      case ZipOpenFailure::CannotOpen:
        return "No se pudo abrir el paquete " + package_ + " (" + DescribeErrno(failure.error) + ").";
      case ZipOpenFailure::NotRegular:
      case ZipOpenFailure::NoReader: return "No se pudo abrir el paquete " + package_ + ": " + failure.detail + ".";
      case ZipOpenFailure::Damaged: break;
    }
    return Damaged(failure.detail);
  }

  // The entry of existing folder `node` named `name` without regard to case: an exact match wins,
  // then the first in byte order. `found` keeps the name as on disk.
  std::optional<std::string> Find(uint32_t node, const std::string& name, std::string& found, NodeInfo& info) {
    const FolderId id = *nodes_[node].id;
    if (int error = folder_->Look(id, name, info)) return WriteFailed(Shown(node, name), DescribeErrno(error));
    found = name;
    if (info.kind != NodeKind::Missing) return std::nullopt;
    Node& n = nodes_[node];
    if (!n.listed) {
      n.listed = true;
      const int error = folder_->List(id, [&n](std::string_view entry) {
        auto [it, fresh] = n.listing.try_emplace(Lower(entry), entry);
        if (!fresh && entry < it->second) it->second = entry;
      });
      if (error != 0) return WriteFailed(Shown(node), DescribeErrno(error));
    }
    const auto other = n.listing.find(Lower(name));
    if (other == n.listing.end()) return std::nullopt;
    found = other->second;
    if (int error = folder_->Look(id, found, info)) return WriteFailed(Shown(node, found), DescribeErrno(error));
    return std::nullopt;
  }

  // Walks the entry's path through the folders already reached and, below existing folders, on
  // disk without following anything; each folder is looked up once for the whole package. A path
  // that would pass through or replace a link, a file where a folder is needed (or the reverse)
  // or a special file is refused.
  std::optional<std::string> Place(const StoredPath& path, bool is_folder, const std::string& stored,
                                   Placement& out) {
    uint32_t node = 0;
    auto entry = [&stored] { return "la entrada " + Quoted(stored); };
    for (size_t i = 0; i < path.parts.size(); ++i) {
      const std::string& part = path.parts[i];
      const bool last = i + 1 == path.parts.size();
      const std::string key = Lower(part);
      if (!last || is_folder) {
        if (auto known = nodes_[node].folders.find(key); known != nodes_[node].folders.end()) {
          node = known->second;
          continue;
        }
        if (auto file = nodes_[node].files.find(key); file != nodes_[node].files.end()) {
          return Refused(entry() + " necesita una carpeta donde el paquete ya tiene el archivo " +
                         Shown(node, file->second.name));
        }
        Node child;
        child.parent = node;
        child.name = part;
        if (nodes_[node].existed) {
          NodeInfo info;
          if (auto failure = Find(node, part, child.name, info)) return failure;
          switch (info.kind) {
            case NodeKind::Missing: break;
            case NodeKind::Folder: {
              FolderId id = 0;
              if (int error = folder_->OpenFolder(*nodes_[node].id, child.name, id)) {
                return WriteFailed(Shown(node, child.name), DescribeErrno(error));
              }
              child.existed = true;
              child.id = id;
              break;
            }
            case NodeKind::Link:
              return Refused(entry() + (last ? " reemplazaría" : " pasaría por") + " el enlace simbólico " +
                             Shown(node, child.name));
            default:
              return Refused(entry() + " necesita una carpeta donde ya existe " + Shown(node, child.name));
          }
        }
        const uint32_t index = static_cast<uint32_t>(nodes_.size());
        nodes_.push_back(std::move(child));
        nodes_[node].folders.emplace(key, index);
        node = index;
        continue;
      }
      if (part.size() > kNameMax) return WriteFailed(Shown(node, part), DescribeErrno(ENAMETOOLONG));
      if (nodes_[node].folders.count(key) != 0) {
        return Refused(entry() + " es un archivo y ya existe la carpeta " +
                       Shown(nodes_[node].folders[key]));
      }
      auto [record, fresh] = nodes_[node].files.try_emplace(key);
      if (fresh) {
        record->second.name = part;
        if (nodes_[node].existed) {
          NodeInfo info;
          std::optional<std::string> refusal = Find(node, part, record->second.name, info);
          if (!refusal) {
            // clang 14 cannot capture a structured binding.
            const std::string& found_name = record->second.name;
            auto shown = [&] { return Shown(node, found_name); };
            switch (info.kind) {
              case NodeKind::Missing: break;
              case NodeKind::File: record->second.replaced_mode = info.mode; break;
              case NodeKind::Link: refusal = Refused(entry() + " reemplazaría el enlace simbólico " + shown()); break;
              case NodeKind::Folder: refusal = Refused(entry() + " es un archivo y ya existe la carpeta " + shown()); break;
              case NodeKind::Other: refusal = Refused(entry() + " reemplazaría el archivo especial " + shown()); break;
            }
          }
          if (refusal) {
            nodes_[node].files.erase(record);
            return refusal;
          }
        }
      }
      out.file = &record->second;
    }
    out.node = node;
    return std::nullopt;
  }

  // The entry's placement, or why the package is refused.
  std::optional<std::string> Resolve(const ZipEntry& entry, Placement& out) {
    if (auto reason = RefuseKind(entry)) return Refused(*reason);
    const StoredPath path = SplitStoredName(entry.name);
    if (!path.refusal.empty()) return Refused(path.refusal);
    const bool is_folder = entry.kind == ZipEntryKind::Folder;
    if (path.parts.empty() && !is_folder) {
      return Refused("la entrada " + Quoted(entry.name) + " no tiene nombre");
    }
    return Place(path, is_folder, entry.name, out);
  }

  // The folder of `node` on disk, made (with the folders above it) where the package brings it.
  std::optional<std::string> Made(uint32_t node) {
    if (nodes_[node].id) return std::nullopt;
    const uint32_t parent = nodes_[node].parent;
    if (auto failure = Made(parent)) return failure;
    FolderId id = 0;
    if (int error = folder_->MakeFolder(*nodes_[parent].id, nodes_[node].name, id)) {
      return WriteFailed(Shown(node), DescribeErrno(error));
    }
    nodes_[node].id = id;
    made_.push_back(node);
    return std::nullopt;
  }

  // A hidden name beside the target that no other run can be using; the exclusive create refuses
  // it should it exist all the same.
  std::string Temporary(uint32_t counter) {
    if (stem_.empty()) {
      stem_ = std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()) + "-";
    }
    return TemporaryName(TemporaryKind::kExtraction, {}, stem_ + std::to_string(counter));
  }

  // The temporaries stand beside the files they replace until the last step: the declared sizes
  // of all of them must fit at once. When the free space cannot be told, a full disk is still
  // found while writing, and rolled back.
  std::optional<std::string> CheckSpace() const {
    std::error_code ec;
    const fs::space_info space = fs::space(carpeta_, ec);
    if (ec || declared_ <= space.available) return std::nullopt;
    return "No hay espacio suficiente en el disco para descomprimir el paquete " + package_ + ": necesita " +
           Amount(declared_) + " y quedan " + Amount(space.available) + " libres en " + root_path_ +
           ". Libere espacio y vuelva a intentarlo. No se modificó nada.";
  }

  // Bytes in megabytes with one decimal (rounded up), as the player's file manager shows them.
  static std::string Amount(uint64_t bytes) {
    uint64_t whole = bytes >> 20;
    uint64_t tenth = ((bytes & 0xFFFFF) * 10 + 0xFFFFF) >> 20;
    if (tenth == 10) ++whole, tenth = 0;
    return std::to_string(whole) + "," + std::to_string(tenth) + " MB";
  }

  std::optional<std::string> StageFile(ZipReader& reader, const ZipEntry& entry, const Placement& place) {
    if (auto failure = Made(place.node)) return failure;
    const FolderId folder = *nodes_[place.node].id;
    const FileRecord& record = *place.file;
    auto target = [&] { return Shown(place.node, record.name); };
    // A replaced file keeps its bits exactly; a new one takes the stored bits less the umask.
    const uint32_t mode = record.replaced_mode ? *record.replaced_mode & 0777 : entry.mode & 0777;
    const uint32_t counter = ++counter_;
    const std::string temporary = Temporary(counter);
    std::unique_ptr<TargetFile> file;
    if (int error = folder_->CreateFile(folder, temporary, mode, file)) {
      return WriteFailed(Shown(place.node, temporary), DescribeErrno(error));
    }
    // From here the temporary exists and must go if anything fails.
    pending_.push_back({place.node, counter, place.file});
    auto unreadable = [&](const std::string& detail) {
      return "El paquete " + package_ + " está dañado: no se pudo leer la entrada " + Quoted(entry.name) + " (" +
             (detail.empty() ? "error de lectura" : detail) + "). No se modificó nada.";
    };
    // An entry is held to its declared size whatever the reader does: a small entry that inflates
    // without end must not fill the disk first.
    uint64_t end = 0;
    for (;;) {
      std::span<const std::byte> piece;
      uint64_t offset = 0;
      const ZipStep step = reader.Read(piece, offset);
      if (step == ZipStep::End) break;
      if (step == ZipStep::Failed) return unreadable(reader.Problem());
      if (offset > entry.size || piece.size() > entry.size - offset) {
        return unreadable(EntryLargerThanDeclared(entry.name, entry.size));
      }
      if (int error = file->Write(piece, offset)) return WriteFailed(target(), DescribeErrno(error));
      end = std::max(end, offset + piece.size());
    }
    if (end != entry.size) return unreadable(EntrySmallerThanDeclared(entry.name, entry.size));
    if (int error = file->Finish(entry.mtime, record.replaced_mode)) return WriteFailed(target(), DescribeErrno(error));
    return std::nullopt;
  }

  // Reads every entry and places it; with `write`, also makes its folder or stages its file. The
  // first pass, without writing, checks every entry before anything is written; the second reads
  // the same central directory again, so what it did not see is checked then.
  std::optional<std::string> Pass(ZipReader& reader, bool write) {
    for (ZipEntry entry;;) {
      const ZipStep step = reader.Next(entry);
      if (step == ZipStep::End) return std::nullopt;
      if (step == ZipStep::Failed) return Damaged(reader.Problem());
      Placement placement;
      if (auto failure = Resolve(entry, placement)) return failure;
      if (!write) {
        if (entry.kind == ZipEntryKind::File) declared_ = entry.size > UINT64_MAX - declared_ ? UINT64_MAX : declared_ + entry.size;
        continue;
      }
      if (entry.kind == ZipEntryKind::Folder) {
        if (auto failure = Made(placement.node)) return failure;
        continue;
      }
      if (auto failure = StageFile(reader, entry, placement)) return failure;
    }
  }

  // Every temporary renamed over its target, in package order (a later entry of a name wins).
  std::optional<std::string> Commit() {
    for (size_t i = 0; i < pending_.size(); ++i) {
      const Pending& p = pending_[i];
      if (int error = folder_->Replace(*nodes_[p.node].id, Temporary(p.counter), p.file->name)) {
        std::string description = "No se pudo terminar de descomprimir el paquete " + package_ +
                                  ": no se pudo reemplazar " + Shown(p.node, p.file->name) + " (" +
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
    if (!folder_) return;
    for (const Pending& p : pending_) folder_->RemoveFile(*nodes_[p.node].id, Temporary(p.counter));
    pending_.clear();
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
      folder_->RemoveFolder(*nodes_[nodes_[*it].parent].id, nodes_[*it].name);
    }
    made_.clear();
  }

  fs::path zip_;
  fs::path carpeta_;
  std::string package_;
  std::string root_path_;
  std::unique_ptr<TargetFolder> folder_;
  std::deque<Node> nodes_;  // a deque: the records that Pending points to never move
  std::vector<Pending> pending_;
  std::vector<uint32_t> made_;
  std::string stem_;
  uint32_t counter_ = 0;
  uint64_t declared_ = 0;  // the declared sizes of every file of the package
};

}  // namespace

ResultadoDescomprimir Descomprimir(const fs::path& zip, const fs::path& carpeta) {
  try {
    Extraction extraction(zip, carpeta);
    return extraction.Run();
  } catch (const std::exception& e) {
    return {false, "No se pudo descomprimir el paquete " + PathText(zip.filename()) + " (" + e.what() +
                       "). No se modificó nada."};
  }
}

}  // namespace platform
