#include "platform/net/ModDownload.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <span>
#include <vector>
#include <system_error>
#include <thread>

#include "platform/os/AtomicFile.h"
#include "platform/os/CaseInsensitivePath.h"
#include "platform/os/ErrnoText.h"
#include "platform/os/FileAccess.h"
#include "platform/os/PathText.h"
#include "platform/os/RegularFile.h"
#include "platform/os/TemporaryName.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kRecordMagic = "valdoria-descarga-parcial 1";
// How often what has arrived is flushed and recorded as resumable: a kill loses at most this.
constexpr auto kCheckpoint = std::chrono::seconds(5);
// Smaller pieces are gathered up to this before they are written: a transfer that hands over its
// body in small pieces (libcurl gives 16 KiB at a time) would otherwise cost a write for each.
constexpr size_t kWritePiece = 256 * 1024;

bool Fail(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
  return false;
}

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 0xF];
  }
  return out;
}

std::optional<std::string> FromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
    if (ec != std::errc() || end != hex.data() + i + 2) return std::nullopt;
    out += static_cast<char>(value);
  }
  return out;
}

// A validator that may go into If-Range: printable, no line breaks, a strong ETag or a date.
bool UsableValidator(std::string_view v) {
  return !v.empty() && v.size() < 512 && std::all_of(v.begin(), v.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// What the record beside a partial download says.
struct Record {
  std::string url;
  std::string validator;
  uint64_t length = 0;  // the bytes of the partial file that are surely on disk
  bool operator==(const Record&) const = default;
};

std::string EncodeRecord(const Record& r) {
  return std::string(kRecordMagic) + "\nurl " + Hex(r.url) + "\nvalidador " + r.validator + "\nlargo " +
         std::to_string(r.length) + "\n";
}

std::optional<Record> DecodeRecord(std::string_view text) {
  Record r;
  const std::string_view keys[] = {kRecordMagic, "url ", "validador ", "largo "};
  std::string_view fields[4];
  for (int i = 0; i < 4; ++i) {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (i == 0 ? line != keys[0] : !line.starts_with(keys[i])) return std::nullopt;
    fields[i] = line.substr(keys[i].size());
  }
  const auto url = FromHex(fields[1]);
  auto [end, ec] = std::from_chars(fields[3].data(), fields[3].data() + fields[3].size(), r.length);
  if (!text.empty() || !url || !UsableValidator(fields[2]) || ec != std::errc() ||
      end != fields[3].data() + fields[3].size()) {
    return std::nullopt;
  }
  r.url = *url;
  r.validator = std::string(fields[2]);
  return r;
}

std::optional<Record> ReadRecord(const fs::path& record) {
  std::string text;
  // A link is no record of ours, wherever it leads.
  if (IsLink(record) || ReadRegularFile(record, text) != ReadResult::kRead) return std::nullopt;
  return DecodeRecord(text);
}

fs::path PartialOf(const fs::path& target) {
  return target.parent_path() / TextPath(TemporaryName(TemporaryKind::kPartial, PathText(target.filename())));
}

fs::path RecordOf(const fs::path& target) {
  return target.parent_path() / TextPath(TemporaryName(TemporaryKind::kPartialRecord, PathText(target.filename())));
}

// The partial file of one download, its record and what both say.
class Partial {
 public:
  Partial(FileAccess& access, const fs::path& target, const ByteObserver& observer, bool* joined)
      : access_(access), data_(PartialOf(target)), record_(RecordOf(target)),
        observer_(observer), joined_(joined) {}

  // Opens the partial file, keeping what a recorded earlier try of `url` left (truncated to the
  // part surely on disk), starting empty otherwise. Throws FileError.
  void Open(const std::string& url) {
    std::optional<Record> kept = ReadRecord(record_);
    if (!kept || kept->url != url) {
      Forget();
      kept.reset();
    }
    try {
      file_ = access_.Open(data_, OpenMode::kReadWriteCreateOwn);
    } catch (const FileError&) {
      // A link or a file with other names is not ours to write into: its name goes (only the
      // name: what it leads to stays as it was) and the download starts from nothing.
      Forget();
      kept.reset();
      file_ = access_.Open(data_, OpenMode::kReadWriteCreateOwn);
    }
    url_ = url;
    if (kept && file_->Size() >= kept->length) {
      on_disk_ = kept;
      validator_ = kept->validator;
      length_ = kept->length;
      CutTo(length_);
    } else {
      on_disk_ = kept;  // a record too long for the file: removed by the restart
      Restart();
    }
  }

  uint64_t length() const { return length_; }
  const std::string& validator() const { return validator_; }

  // A new answer began: the whole body (from zero) unless it is the asked-for part; it brings its
  // own validator, or none (nothing will be kept then).
  void Begin(const ResponseHead& head) {
    if (head.status != 206) {
      pending_.clear();
      length_ = 0;
    }
    if (joined_ != nullptr) *joined_ = length_ > 0;
    Flush();
    CutTo(length_);
    // The observer sees the kept part once: read back from the disk, unless it saw it as it came.
    // Without an observer nothing is read back.
    if (!observer_) {
      observed_ = length_;
    } else if (observed_ > length_) {
      observed_ = 0;
    }
    std::vector<std::byte> chunk(256 * 1024);
    while (observed_ < length_) {
      const auto piece = std::span(chunk).first(static_cast<size_t>(std::min<uint64_t>(chunk.size(), length_ - observed_)));
      ReadExactlyAt(*file_, observed_, piece);
      Observe(observed_, std::string_view(reinterpret_cast<const char*>(piece.data()), piece.size()));
      observed_ += piece.size();
    }
    validator_.clear();
    if (head.etag.starts_with('"') && UsableValidator(head.etag)) {
      validator_ = head.etag;  // W/"..." is weak: never named in a range request
    } else if (head.last_modified_is_strong && UsableValidator(head.last_modified)) {
      validator_ = head.last_modified;
    }
    if (validator_.empty() || length_ == 0) {
      DropRecord();  // nothing to resume yet: the first checkpoint records the download
    } else if (on_disk_ != Record{url_, validator_, length_}) {
      WriteRecord();  // what is on disk so far (flushed by an earlier checkpoint)
    }
    checkpoint_ = Clock::now();
  }

  // Takes the next piece of the body: written at once when it is large, gathered with the next
  // ones otherwise. Throws FileError.
  void Append(std::string_view piece) {
    if (pending_.size() + piece.size() > kWritePiece) Flush();
    if (piece.size() >= kWritePiece) {
      file_->WriteAt(length_, std::as_bytes(std::span(piece)));
    } else {
      if (pending_.capacity() < kWritePiece) pending_.reserve(kWritePiece);
      pending_.insert(pending_.end(), piece.begin(), piece.end());
    }
    Observe(length_, piece);
    length_ += piece.size();
    observed_ = length_;
    if (!validator_.empty() && Clock::now() - checkpoint_ >= kCheckpoint) Checkpoint();
  }

  // Writes what Append gathered. Throws FileError.
  void Flush() {
    if (pending_.empty()) return;
    file_->WriteAt(length_ - pending_.size(), std::as_bytes(std::span(pending_)));
    pending_.clear();
  }

  // Flushes what has arrived and records it as resumable. Throws FileError.
  void Checkpoint() {
    Flush();
    file_->Sync();
    WriteRecord();
    checkpoint_ = Clock::now();
  }

  // After a failure: kept for the next try when it can be resumed, gone otherwise (also when the
  // observer refused what it saw).
  void KeepOrForget() {
    if (validator_.empty() || length_ == 0 || observer_refused_) {
      Forget();
      return;
    }
    try {
      Checkpoint();
    } catch (const FileError&) {
      Forget();
    }
  }

  // The start again from nothing: no validator, nothing kept.
  void Restart() {
    pending_.clear();
    validator_.clear();
    length_ = 0;
    CutTo(0);
    DropRecord();
  }

  // Closes the whole download and renames it to `target`. Returns false with the reason.
  // REQUIRES: Flush() since the last Append.
  bool Keep(const fs::path& target, std::string& reason) {
    file_.reset();
    std::error_code ec;
    fs::rename(data_, target, ec);
    if (ec) {
      reason = DescribeErrno(ec.default_error_condition().value());
      Forget();
      return false;
    }
    DropRecord();
    return true;
  }

  // Removes the partial file and its record.
  void Forget() {
    pending_.clear();
    file_.reset();
    std::error_code ec;
    fs::remove(data_, ec);
    fs::remove(record_, ec);
    on_disk_.reset();
    validator_.clear();
    length_ = 0;
  }

 private:
  void Observe(uint64_t desde, std::string_view piece) {
    if (!observer_) return;
    try {
      observer_(desde, piece);
    } catch (const TransferError&) {
      observer_refused_ = true;
      throw;
    }
  }

  // Removes the record, when there is one.
  void DropRecord() {
    if (!on_disk_) return;
    std::error_code ec;
    fs::remove(record_, ec);
    on_disk_.reset();
  }

  // Makes the partial file `size` bytes long. A file to be written anew from zero is replaced by a
  // new one, never truncated: ext4 takes a file truncated to zero for a file being rewritten in
  // place and makes its close wait until all the data written after the truncation is on disk.
  // Throws FileError.
  void CutTo(uint64_t size) {
    const uint64_t now = file_->Size();
    if (now == size) return;
    if (size > 0) {
      file_->Truncate(size);
      return;
    }
    file_.reset();
    access_.Remove(data_);
    file_ = access_.Open(data_, OpenMode::kReadWriteCreateOwn);
  }

  void WriteRecord() {
    // A replacement writes through a link at its name: the link goes first.
    std::error_code ec;
    if (IsLink(record_)) fs::remove(record_, ec);
    std::string why;
    const Record record{url_, validator_, length_};
    if (!ReplaceFileAtomically(record_, EncodeRecord(record), &why)) {
      throw FileError("no se pudo guardar " + PathText(record_) + ": " + why, 0);
    }
    on_disk_ = record;
  }

  FileAccess& access_;
  fs::path data_, record_;
  std::unique_ptr<File> file_;
  std::string url_, validator_;
  std::optional<Record> on_disk_;  // what the record beside the partial file says
  std::vector<char> pending_;  // the last bytes of the body, not yet written
  uint64_t length_ = 0;        // the body's bytes taken so far, pending_ among them
  uint64_t observed_ = 0;  // the bytes from the file's start that the observer has seen
  const ByteObserver& observer_;
  bool* joined_;  // the caller's: whether the bytes since the last start from zero join two answers
  bool observer_refused_ = false;
  Clock::time_point checkpoint_{};
};

}  // namespace

bool DescargarArchivo(const std::string& URL, const fs::path& path, const TransferTimeouts& timeouts,
                      std::string* error, const ByteObserver& observer) {
  return DescargarArchivo(URL, path, timeouts, Reintentos{}, error, observer);
}

bool DescargarArchivo(const std::string& URL, const fs::path& path, const TransferTimeouts& timeouts,
                      const Reintentos& reintentos, std::string* error, const ByteObserver& observer,
                      bool* reanudada) {
  return DescargarArchivo(RealFileAccess(), URL, path, timeouts, reintentos, error, observer, reanudada);
}

bool DescargarArchivo(FileAccess& archivos, const std::string& URL, const fs::path& path,
                      const TransferTimeouts& timeouts, const Reintentos& reintentos, std::string* error,
                      const ByteObserver& observer, bool* reanudada) {
  if (reanudada != nullptr) *reanudada = false;
  if (path.filename().empty()) return Fail(error, "la dirección no nombra ningún archivo");
  const fs::path folder = path.parent_path();
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = PathText(it->path().filename());
    if (name != PathText(path.filename()) && EqualsIgnoringCase(name, PathText(path.filename()))) {
      fs::remove(it->path(), ec);
      if (ec) return Fail(error, "no se pudo borrar la copia anterior " + PathText(it->path()));
    }
  }
  if (ec) {
    return Fail(error, "no se pudo leer la carpeta " + PathText(folder) + ": " +
                           DescribeErrno(ec.default_error_condition().value()));
  }

  Partial partial(archivos, path, observer, reanudada);
  try {
    partial.Open(URL);
  } catch (const FileError& e) {
    return Fail(error, std::string("no se pudo crear el archivo de la descarga: ") + e.what());
  }
  TransferOptions options;
  options.timeouts = timeouts;
  options.no_cache = true;
  options.min_speed = true;
  options.on_head = [&partial](const ResponseHead& head) { partial.Begin(head); };
  Paciencia paciencia;
  paciencia.BusyTimeout = timeouts.BusyTimeout;
  std::optional<Servidores> propios;
  Servidores& servidores = reintentos.servidores != nullptr ? *reintentos.servidores : propios.emplace("", paciencia);
  bool whole_again = false;  // a refused range was already answered by one whole try
  for (int intento = 1;; ++intento) {
    try {
      servidores.Transferir(URL, [&](const std::string& direccion) {
        options.resume_from = partial.validator().empty() ? 0 : partial.length();
        options.if_range = partial.validator();
        HttpGet(direccion, options, [&partial](std::string_view piece) {
          partial.Append(piece);
          return true;
        });
        partial.Flush();
      });
      break;
    } catch (const TransferError& e) {
      // A range the server cannot give (the file shrank) or gave wrong: once more for the whole file.
      const bool range_refused = (e.kind() == TransferError::Kind::kStatus && e.status() == 416) ||
                                 e.kind() == TransferError::Kind::kWrongRange;
      if (range_refused && options.resume_from > 0 && !whole_again) {
        whole_again = true;
        partial.Restart();
        --intento;
        continue;
      }
      if (e.kind() == TransferError::Kind::kCut && intento < reintentos.intentos) {
        std::this_thread::sleep_for(reintentos.espera * (1 << (intento - 1)));
        continue;
      }
      partial.KeepOrForget();
      return Fail(error, e.what());
    } catch (const FileError& e) {
      partial.Forget();
      return Fail(error, std::string("no se pudo guardar lo recibido: ") + e.what());
    }
  }
  std::string reason;
  if (!partial.Keep(path, reason)) return Fail(error, "no se pudo guardar " + PathText(path) + ": " + reason);
  return true;
}

bool HayDescargaParcial(const fs::path& path) {
  std::error_code ec;
  return ReadRecord(RecordOf(path)).has_value() && fs::is_regular_file(fs::symlink_status(PartialOf(path), ec));
}

void LimpiarDescargasInterrumpidas(const fs::path& carpeta) {
  std::error_code ec;
  // A folder that is a link leads out of the installation: nothing there is ours to delete.
  if (IsLink(carpeta)) return;
  const auto now = fs::file_time_type::clock::now();
  for (fs::directory_iterator it(carpeta, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    if (it->symlink_status(kind).type() != fs::file_type::regular) continue;
    const std::optional<ParsedTemporary> temporary = ParseTemporaryName(PathText(it->path().filename()));
    if (!temporary) continue;
    const fs::path target = carpeta / temporary->of;
    bool remove = false;
    switch (temporary->kind) {
      case TemporaryKind::kOldPartial:
        remove = true;
        break;
      case TemporaryKind::kPartial: {
        // A partial file stays while its record is valid, fresh and not longer than the file.
        const std::optional<Record> r = ReadRecord(RecordOf(target));
        std::error_code e1, e2;
        const auto size = fs::file_size(it->path(), e1);
        const auto written = fs::last_write_time(RecordOf(target), e2);
        remove = !r || e1 || e2 || size < r->length || now - written > kVidaDeUnaDescargaParcial;
        if (remove) fs::remove(RecordOf(target), e1);
        break;
      }
      case TemporaryKind::kPartialRecord:
        remove = !fs::exists(fs::symlink_status(PartialOf(target), kind));
        break;
      case TemporaryKind::kReplacement: {
        // A record is rewritten through a replacement: a kill in between leaves its temporary.
        const std::optional<ParsedTemporary> of = ParseTemporaryName(temporary->of);
        remove = of && of->kind == TemporaryKind::kPartialRecord;
        break;
      }
      case TemporaryKind::kExtraction:
      case TemporaryKind::kRemoval:
      case TemporaryKind::kSetAside:
      case TemporaryKind::kStaged:
        break;  // not the download's own: the installation's cleanup takes them
    }
    if (remove) fs::remove(it->path(), kind);
  }
}

}  // namespace platform
