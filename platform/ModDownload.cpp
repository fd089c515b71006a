#include "platform/ModDownload.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/CaseInsensitivePath.h"
#include "platform/ErrnoText.h"

namespace platform {
namespace {

constexpr std::string_view kPartSuffix = ".part-";

// The open temporary file; removed unless Keep() renamed it.
class PartFile {
 public:
  explicit PartFile(const std::filesystem::path& target)
      : name_((target.parent_path() / ("." + target.filename().string() + std::string(kPartSuffix) + "XXXXXX")).string()) {
    fd_ = ::mkstemp(name_.data());
    created_ = fd_ >= 0;
  }
  ~PartFile() {
    if (fd_ >= 0) ::close(fd_);
    if (created_ && !kept_) ::unlink(name_.c_str());
  }
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  bool ok() const { return fd_ >= 0; }

  bool Write(std::string_view piece) {
    while (!piece.empty()) {
      ssize_t n = ::write(fd_, piece.data(), piece.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        errno_ = errno;
        return false;
      }
      piece.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

  // Closes the file and renames it to `target`. Returns false (file removed) on failure.
  bool Keep(const std::filesystem::path& target) {
    int fd = fd_;
    fd_ = -1;
    bool ok = ::fchmod(fd, NewFilePermissions()) == 0;
    if (!ok) errno_ = errno;
    if (::close(fd) != 0 && ok) {
      ok = false;
      errno_ = errno;
    }
    if (ok && ::rename(name_.c_str(), target.c_str()) != 0) {
      ok = false;
      errno_ = errno;
    }
    if (!ok) return false;
    kept_ = true;
    return true;
  }

  // Why the last write, close or rename failed ("" when none did).
  std::string Reason() const { return errno_ == 0 ? "" : DescribeErrno(errno_); }

 private:
  std::string name_;
  int fd_ = -1;
  int errno_ = 0;
  bool created_ = false;
  bool kept_ = false;
};

bool IsPartName(std::string_view name) {
  // "." + NAME + kPartSuffix + the six characters mkstemp puts in place of its X's.
  constexpr size_t kRandom = 6;
  if (name.size() < 1 + 1 + kPartSuffix.size() + kRandom || name[0] != '.') return false;
  const std::string_view random = name.substr(name.size() - kRandom);
  if (name.substr(name.size() - kRandom - kPartSuffix.size(), kPartSuffix.size()) != kPartSuffix) return false;
  return std::all_of(random.begin(), random.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

bool Fail(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
  return false;
}

}  // namespace

bool DescargarArchivo(const std::string& URL, const std::filesystem::path& path,
                      const TransferTimeouts& timeouts, std::string* error, const ByteObserver& observer) {
  if (path.filename().empty()) return Fail(error, "la dirección no nombra ningún archivo");
  const std::filesystem::path folder = path.parent_path();
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name != path.filename().string() && EqualsIgnoringCase(name, path.filename().string())) {
      std::filesystem::remove(it->path(), ec);
      if (ec) return Fail(error, "no se pudo borrar la copia anterior " + it->path().string());
    }
  }
  if (ec) return Fail(error, "no se pudo leer la carpeta " + folder.string() + ": " + DescribeErrno(ec.value()));

  PartFile part(path);
  if (!part.ok()) {
    return Fail(error, "no se pudo crear un archivo en " + folder.string() + ": " + DescribeErrno(errno));
  }
  TransferOptions options;
  options.timeouts = timeouts;
  options.no_cache = true;
  try {
    HttpGet(URL, options,
            [&part, &observer](std::string_view piece) {
              if (!part.Write(piece)) return false;
              if (observer) observer(piece);
              return true;
            },
            "no se pudo guardar lo recibido");
  } catch (const TransferError& e) {
    std::string text = e.what();
    // A write of ours that failed says why.
    if (const std::string reason = part.Reason(); !reason.empty()) text += ": " + reason;
    return Fail(error, text);
  }
  if (!part.Keep(path)) return Fail(error, "no se pudo guardar " + path.string() + ": " + part.Reason());
  return true;
}

void LimpiarDescargasInterrumpidas(const std::filesystem::path& carpeta) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(carpeta, ec), end; !ec && it != end; it.increment(ec)) {
    if (IsPartName(it->path().filename().string()) && it->is_regular_file(ec)) {
      std::filesystem::remove(it->path(), ec);
      ec.clear();
    }
  }
}

}  // namespace platform
