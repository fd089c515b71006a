// The URL download: one URL into one file, blocking until the download has ended.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/os/FileAccess.h"
#include "platform/net/HttpTransfer.h"
#include "platform/net/Servidores.h"

namespace platform {

// How often a download whose connection dropped is tried again within one call, and how long it
// waits before the first retry (doubled before each further one).
// With `servidores`, each try goes through them (mirrors of the URL's host, patience with a busy
// server); without, a busy server is waited for with the default patience and nothing else is
// tried.
struct Reintentos {
  int intentos = 3;
  std::chrono::milliseconds espera{1000};
  Servidores* servidores = nullptr;
};

// Downloads `URL` into `path`, asking every cache on the way for the newest version, following
// redirects (http and https only) with the given time-outs; a package must keep up the minimum
// speed of `timeouts`. The body goes to a hidden partial file beside `path` (".NAME.part") that
// is renamed to `path` only when the whole body has arrived, so a partial download is never found
// under the package's name. Any other file of the folder whose name differs from `path`'s only in
// case is removed first, so a stale copy can never be taken for it.
//
// Downloads resume. While the body comes, the server's validator (a strong ETag, else a strong
// Last-Modified) and the length of what has surely reached the disk are recorded beside the
// partial file (".NAME.part-info", rewritten every few seconds after a flush). A connection that
// drops is tried again up to `reintentos.intentos` times in all, with growing pauses; each try,
// and the next call for the same URL and file (the next run, after a failure or a kill), asks
// only for the missing bytes with a range request guarded by If-Range, so that a file changed on
// the server comes whole again. A server without ranges answers with the whole file, which then
// starts from zero; so does, once, a range the server refuses (416) or answers from another byte
// than the one asked for. Without a validator nothing is kept between tries. The partial file
// belongs to `URL`, whichever mirror sent its bytes: a try on another mirror resumes it under the
// same If-Range check, so a mirror with a different copy sends the whole file.
//
// The partial file and its record are the updater's own: a link or a file with other names (a hard
// link) found under their names is never written or read through; that name alone is removed and
// the download starts from zero.
//
// Returns true on success (a complete 2xx body). On failure returns false, keeps the partial file
// only when it can be resumed and, when `error` is given, stores a short Spanish description there.
//
// `observer`, when given, sees the file's bytes in order from its first one, `desde` being the
// piece's place in the file: a resumed download's kept part first (read back from the disk), then
// every piece as soon as it has been received (small pieces are gathered and written together,
// before the file is complete or recorded as resumable). Should the server send the file again from its start (it
// changed, or a retry gets no range), the observer sees a piece with desde 0 again and must forget
// what it saw before. A TransferError it throws stops the download, which then fails with that
// description and keeps nothing.
//
// `reanudada`, when given, is set, on success and on failure, to whether the bytes the observer saw
// last from desde 0 join a kept part (of an earlier try of this call, or of an earlier call) to a
// partial answer: then they came from two answers, which two different files may have sent under
// one validator (the file replaced between them, a mirror's other copy).
using ByteObserver = std::function<void(uint64_t desde, std::string_view piece)>;
bool DescargarArchivo(const std::string& URL, const std::filesystem::path& path,
                      const TransferTimeouts& timeouts, std::string* error = nullptr,
                      const ByteObserver& observer = {});
bool DescargarArchivo(const std::string& URL, const std::filesystem::path& path,
                      const TransferTimeouts& timeouts, const Reintentos& reintentos, std::string* error,
                      const ByteObserver& observer = {}, bool* reanudada = nullptr);
// As above, with the partial file opened, cut and removed through `archivos`.
bool DescargarArchivo(FileAccess& archivos, const std::string& URL, const std::filesystem::path& path,
                      const TransferTimeouts& timeouts, const Reintentos& reintentos, std::string* error,
                      const ByteObserver& observer = {}, bool* reanudada = nullptr);

// True when a download into `path` finds a partial file kept by an earlier call, with its record:
// the next DescargarArchivo into `path` continues it rather than starting from zero. Never throws.
bool HayDescargaParcial(const std::filesystem::path& path);

// A partial download is resumed only while it is younger than this; older ones are removed.
inline constexpr std::chrono::hours kVidaDeUnaDescargaParcial{24 * 7};

// Removes from the download folder `carpeta` what interrupted downloads left there and cannot be
// resumed: the temporaries of older builds (".NAME.part-XXXXXX"), partial files without a valid
// record or with a stale one (older than kVidaDeUnaDescargaParcial), records without their partial
// file. Resumable partial downloads stay, and nothing else of the folder is touched. Never throws;
// a file that cannot be removed stays.
void LimpiarDescargasInterrumpidas(const std::filesystem::path& carpeta);

}  // namespace platform
