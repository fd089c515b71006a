#include "platform/zip/ModUnZip.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/os/ErrnoText.h"
#include "platform/os/FileAccess.h"
#include "platform/os/PathText.h"
#include "platform/os/TemporaryName.h"
#include "platform/zip/ExtractionRecords.h"
#include "platform/zip/TargetFolder.h"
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

// What the extraction keeps of every entry stays within these amounts of memory; the rest goes to
// scratch files.
constexpr size_t kNamesInMemory = 1 << 20;
constexpr size_t kEntriesInMemory = 256 << 10;
constexpr size_t kAliasesInMemory = 64 << 10;

// Fields of the records: numbers big-endian, so that bytes sort as numbers do.
void Put(std::string& out, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>(value >> (8 * i)));
}
uint64_t Get(std::string_view in, size_t at, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value = value << 8 | static_cast<uint8_t>(in[at + static_cast<size_t>(i)]);
  return value;
}
void PutMode(std::string& out, const std::optional<uint32_t>& mode) {
  out.push_back(mode ? 1 : 0);
  Put(out, mode.value_or(0), 4);
}
std::optional<uint32_t> GetMode(std::string_view in, size_t at) {
  if (in[at] == 0) return std::nullopt;
  return static_cast<uint32_t>(Get(in, at + 1, 4));
}
constexpr size_t kModeSize = 5;

// Where an entry lands: its folder and, for a file, the name it has (or will have) on disk and
// the permission bits of the file it replaces.
struct Placement {
  uint32_t node = 0;
  std::string name;
  std::optional<uint32_t> replaced_mode;
};

// One record a package's entry, in package order: its placement. Kind 0 a folder, 1 a file.
std::string EntryRecord(bool file, const Placement& p) {
  std::string out;
  Put(out, p.node, 4);
  out.push_back(file ? 1 : 0);
  PutMode(out, p.replaced_mode);
  out.append(p.name);
  return out;
}
bool ParseEntryRecord(std::string_view in, Placement& p) {
  p.node = static_cast<uint32_t>(Get(in, 0, 4));
  p.replaced_mode = GetMode(in, 5);
  p.name.assign(in.substr(5 + kModeSize));
  return in[4] != 0;
}

// A name an entry claims in a folder, sorted by folder, name in lower case and package order, so
// that every entry of one name meets the others: a file (with its placement), or a folder the
// package makes (with the whole stored name of the entry, for the refusal).
enum class Claim : char { File = 0, Folder = 1 };
std::string NameRecord(uint32_t node, std::string_view lower, uint64_t index, Claim claim, std::string_view rest) {
  std::string out;
  Put(out, node, 4);
  Put(out, lower.size(), 4);
  out.append(lower);
  Put(out, index, 8);
  out.push_back(static_cast<char>(claim));
  out.append(rest);
  return out;
}
struct NameKey {
  uint32_t node;
  std::string_view lower;
  uint64_t index;
  Claim claim;
  std::string_view rest;
};
NameKey ParseNameRecord(std::string_view in) {
  const size_t length = static_cast<size_t>(Get(in, 4, 4));
  return {static_cast<uint32_t>(Get(in, 0, 4)), in.substr(8, length), Get(in, 8 + length, 8),
          static_cast<Claim>(in[16 + length]), in.substr(17 + length)};
}
bool NameBefore(std::string_view a, std::string_view b) {
  const NameKey x = ParseNameRecord(a), y = ParseNameRecord(b);
  if (x.node != y.node) return x.node < y.node;
  if (x.lower != y.lower) return x.lower < y.lower;
  return x.index < y.index;
}

// The placement a later entry of a file's name takes from the first: sorted by package order.
std::string AliasRecord(uint64_t index, const Placement& p) {
  std::string out;
  Put(out, index, 8);
  PutMode(out, p.replaced_mode);
  out.append(p.name);
  return out;
}
bool AliasBefore(std::string_view a, std::string_view b) { return Get(a, 0, 8) < Get(b, 0, 8); }

// The aliases in package order, met while the entries are read again in the same order.
class Aliases {
 public:
  explicit Aliases(const RecordSpool& spool) : reader_(spool) { Advance(); }
  // Gives entry `index` the placement of the first entry of its name, where it has one.
  void Apply(uint64_t index, Placement& p) {
    if (!next_ || *next_ != index) return;
    p.replaced_mode = GetMode(record_, 8);
    p.name.assign(record_, 8 + kModeSize);
    Advance();
  }

 private:
  void Advance() {
    next_.reset();
    if (reader_.Next(record_)) next_ = Get(record_, 0, 8);
  }
  RecordSpool::Reader reader_;
  std::string record_;
  std::optional<uint64_t> next_;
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
  // An existing folder's names in lower case -> the first in byte order; read only when an exact
  // name was missing, and only once.
  std::unordered_map<std::string, std::string> listing;
};

class Extraction {
 public:
  Extraction(const fs::path& zip, const fs::path& carpeta)
      : zip_(zip),
        carpeta_(carpeta),
        package_(PathText(zip.filename())),
        root_path_(PathText(carpeta)),
        names_(NameBefore, Scratch(), kNamesInMemory),
        entries_(Scratch(), kEntriesInMemory),
        sorted_aliases_(AliasBefore, Scratch(), kAliasesInMemory),
        aliases_(Scratch(), kAliasesInMemory) {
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
    if (auto failure = Open(reader)) return Fail(*failure);
    int error = 0;
    folder_ = OpenTargetFolder(carpeta_, error);
    if (!folder_) return Fail(WriteFailed(root_path_, DescribeErrno(error)));
    if (auto failure = Check(*reader)) return Fail(*failure);
    if (auto failure = CheckSpace()) return Fail(*failure);
    reader->Rewind();
    if (auto failure = Stage(*reader)) return Fail(*failure);
    if (auto failure = Commit()) return Fail(*failure);
    return {true, {}};
  }

 private:
  // The scratch files of the records, beside the files the package writes.
  ScratchMaker Scratch() const {
    return [this] { return OpenScratchFile(carpeta_); };
  }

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

  std::optional<std::string> Open(std::unique_ptr<ZipReader>& reader) const {
    ZipOpenFailure failure{};
    reader = OpenZipReader(zip_, failure);
    if (reader) return std::nullopt;
    switch (failure.kind) {
      case ZipOpenFailure::Missing: return "No se encontró el paquete " + package_ + ".";
      case ZipOpenFailure::CannotOpen:
        return "No se pudo abrir el paquete " + package_ + " (" + DescribeErrno(failure.error) + ").";
      case ZipOpenFailure::NotRegular: return "No se pudo abrir el paquete " + package_ + ": " + failure.detail + ".";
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
  // or a special file is refused. Every file, and every folder the package brings, leaves its
  // name in names_: a file that a later entry needs as a folder, and the first of several entries
  // of one name, are found there once the whole package has been read.
  std::optional<std::string> Place(const StoredPath& path, bool is_folder, const std::string& stored, uint64_t index,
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
        // Claimed before the disk is looked at: a file of the package by that name is the first
        // fault of this entry.
        names_.Add(NameRecord(node, key, index, Claim::Folder, stored));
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
        const uint32_t index_of_child = static_cast<uint32_t>(nodes_.size());
        nodes_.push_back(std::move(child));
        nodes_[node].folders.emplace(key, index_of_child);
        node = index_of_child;
        continue;
      }
      if (part.size() > kNameMax) return WriteFailed(Shown(node, part), DescribeErrno(ENAMETOOLONG));
      if (auto folder = nodes_[node].folders.find(key); folder != nodes_[node].folders.end()) {
        return Refused(entry() + " es un archivo y ya existe la carpeta " + Shown(folder->second));
      }
      out.name = part;
      if (nodes_[node].existed) {
        NodeInfo info;
        if (auto failure = Find(node, part, out.name, info)) return failure;
        auto shown = [&] { return Shown(node, out.name); };
        switch (info.kind) {
          case NodeKind::Missing: break;
          case NodeKind::File: out.replaced_mode = info.mode; break;
          case NodeKind::Link: return Refused(entry() + " reemplazaría el enlace simbólico " + shown());
          case NodeKind::Folder: return Refused(entry() + " es un archivo y ya existe la carpeta " + shown());
          case NodeKind::Other: return Refused(entry() + " reemplazaría el archivo especial " + shown());
        }
      }
      std::string placed;
      PutMode(placed, out.replaced_mode);
      placed.append(out.name);
      names_.Add(NameRecord(node, key, index, Claim::File, placed));
    }
    out.node = node;
    return std::nullopt;
  }

  // The entry's placement, or why the package is refused.
  std::optional<std::string> Resolve(const ZipEntry& entry, uint64_t index, Placement& out) {
    if (auto reason = RefuseKind(entry)) return Refused(*reason);
    const StoredPath path = SplitStoredName(entry.name);
    if (!path.refusal.empty()) return Refused(path.refusal);
    const bool is_folder = entry.kind == ZipEntryKind::Folder;
    if (path.parts.empty() && !is_folder) {
      return Refused("la entrada " + Quoted(entry.name) + " no tiene nombre");
    }
    return Place(path, is_folder, entry.name, index, out);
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
    auto target = [&] { return Shown(place.node, place.name); };
    // A replaced file keeps its bits exactly; a new one takes the stored bits less the umask.
    const uint32_t mode = place.replaced_mode ? *place.replaced_mode & 0777 : entry.mode & 0777;
    const std::string temporary = Temporary(staged_ + 1);
    std::unique_ptr<TargetFile> file;
    if (int error = folder_->CreateFile(folder, temporary, mode, file)) {
      return WriteFailed(Shown(place.node, temporary), DescribeErrno(error));
    }
    // From here the temporary exists and must go if anything fails.
    ++staged_;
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
    if (int error = file->Finish(entry.mtime, place.replaced_mode)) return WriteFailed(target(), DescribeErrno(error));
    return std::nullopt;
  }

  // Reads every entry and places it, before anything is written: what is refused is found here.
  // Of several faults, the first in package order is told.
  std::optional<std::string> Check(ZipReader& reader) {
    std::optional<std::string> refusal;
    uint64_t index = 0;
    for (ZipEntry entry;; ++index) {
      const ZipStep step = reader.Next(entry);
      if (step == ZipStep::End) break;
      if (step == ZipStep::Failed) {
        refusal = Damaged(reader.Problem());
        break;
      }
      Placement placement;
      if ((refusal = Resolve(entry, index, placement))) break;
      const bool file = entry.kind == ZipEntryKind::File;
      if (file) declared_ = entry.size > UINT64_MAX - declared_ ? UINT64_MAX : declared_ + entry.size;
      entries_.Append(EntryRecord(file, placement));
    }
    // The names of the entries before the fault: a name the package has as a file and a later
    // entry needs as a folder is refused; of several entries of one name, the later ones take the
    // first one's name and bits.
    std::optional<std::pair<uint64_t, std::string>> conflict;
    std::string group;  // folder and name in lower case of the entries met last
    std::optional<Placement> first;
    names_.Merge([&](std::string_view record) {
      const NameKey key = ParseNameRecord(record);
      std::string here = std::to_string(key.node);
      here.append(1, '/').append(key.lower);
      if (here != group) {
        group = std::move(here);
        first.reset();
      }
      if (key.claim == Claim::Folder) {
        if (first && (!conflict || key.index < conflict->first)) {
          conflict.emplace(key.index, Refused("la entrada " + Quoted(std::string(key.rest)) +
                                              " necesita una carpeta donde el paquete ya tiene el archivo " +
                                              Shown(key.node, first->name)));
        }
        return true;
      }
      Placement placed{key.node, std::string(key.rest.substr(kModeSize)), GetMode(key.rest, 0)};
      if (!first) {
        first = std::move(placed);
      } else if (placed.name != first->name || placed.replaced_mode != first->replaced_mode) {
        sorted_aliases_.Add(AliasRecord(key.index, *first));
      }
      return true;
    });
    // Of two faults at one entry, the package's own conflict is met first on the entry's path.
    if (conflict && (!refusal || conflict->first <= index)) return conflict->second;
    if (refusal) return refusal;
    sorted_aliases_.Merge([&](std::string_view record) {
      aliases_.Append(record);
      return true;
    });
    return std::nullopt;
  }

  // Reads every entry again, with its data: makes its folder or writes its file to a temporary.
  std::optional<std::string> Stage(ZipReader& reader) {
    RecordSpool::Reader entries(entries_);
    Aliases aliases(aliases_);
    std::string record;
    const std::string changed = Damaged("cambió mientras se descomprimía");
    for (uint64_t index = 0;; ++index) {
      ZipEntry entry;
      const ZipStep step = reader.Next(entry);
      if (step == ZipStep::Failed) return Damaged(reader.Problem());
      const bool recorded = entries.Next(record);
      if (step == ZipStep::End) return recorded ? std::optional<std::string>(changed) : std::nullopt;
      if (!recorded) return changed;
      Placement placement;
      const bool file = ParseEntryRecord(record, placement);
      if (file != (entry.kind == ZipEntryKind::File)) return changed;
      if (!file) {
        if (auto failure = Made(placement.node)) return failure;
        continue;
      }
      aliases.Apply(index, placement);
      if (auto failure = StageFile(reader, entry, placement)) return failure;
    }
  }

  // Every temporary renamed over its target, in package order (a later entry of a name wins).
  std::optional<std::string> Commit() {
    RecordSpool::Reader entries(entries_);
    Aliases aliases(aliases_);
    std::string record;
    uint32_t counter = 0;
    for (uint64_t index = 0; entries.Next(record); ++index) {
      Placement p;
      if (!ParseEntryRecord(record, p)) continue;
      aliases.Apply(index, p);
      ++counter;
      if (int error = folder_->Replace(*nodes_[p.node].id, Temporary(counter), p.name)) {
        std::string description = "No se pudo terminar de descomprimir el paquete " + package_ +
                                  ": no se pudo reemplazar " + Shown(p.node, p.name) + " (" +
                                  DescribeErrno(error) + ").";
        description += counter > 1 ? " El paquete quedó instalado en parte." : " No se modificó nada.";
        committed_ = counter - 1;
        return description;
      }
    }
    committed_ = staged_;
    made_.clear();
    return std::nullopt;
  }

  // Leaves the folder as it was: temporaries not yet renamed removed, folders made for this
  // package removed (innermost first) if they are empty again. What cannot be removed is left to
  // the cleanup at the start of the next run, which knows the temporaries' names.
  void RollBack() noexcept {
    if (!folder_) return;
    try {
      RecordSpool::Reader entries(entries_);
      std::string record;
      for (uint32_t counter = 0; counter < staged_ && entries.Next(record);) {
        Placement p;
        if (!ParseEntryRecord(record, p)) continue;
        if (++counter > committed_) folder_->RemoveFile(*nodes_[p.node].id, Temporary(counter));
      }
    } catch (const std::exception&) {
    }
    staged_ = committed_;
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
  std::vector<Node> nodes_;
  std::vector<uint32_t> made_;
  SortedRecords names_;           // every name the package places (NameRecord)
  RecordSpool entries_;           // every entry's placement, in package order (EntryRecord)
  SortedRecords sorted_aliases_;  // the later entries of a name (AliasRecord)
  RecordSpool aliases_;           // the same, in package order
  std::string stem_;
  uint32_t staged_ = 0;     // temporaries written, numbered from 1
  uint32_t committed_ = 0;  // of them, renamed over their targets
  uint64_t declared_ = 0;   // the declared sizes of every file of the package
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
