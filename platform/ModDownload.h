// The URL download: one URL into one file, blocking until the download has ended.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/HttpTransfer.h"

namespace platform {

// Downloads `URL` into `path`, asking every cache on the way for the newest version, following
// redirects (http and https only) with the given time-outs. The body streams into a temporary
// file beside `path` that is renamed to `path` only when the whole body has arrived, so a partial
// download is never found under the package's name. Any other file of the folder whose name
// differs from `path`'s only in case is removed first, so a stale copy can never be taken for it.
// Returns true on success (a complete 2xx body). On failure returns false, leaves no temporary
// file behind and, when `error` is given, stores a short Spanish description there.
// `observer`, when given, sees every byte of the file once, in order, right after it is written;
// a TransferError it throws stops the download, which then fails with that description.
using ByteObserver = std::function<void(std::string_view piece)>;
bool DescargarArchivo(const std::string& URL, const std::filesystem::path& path,
                      const TransferTimeouts& timeouts, std::string* error = nullptr,
                      const ByteObserver& observer = {});

// Removes from the download folder `carpeta` the temporaries that interrupted downloads left
// there (".NAME.part-XXXXXX"); nothing else of the folder is touched. Never throws; a file that
// cannot be removed stays.
void LimpiarDescargasInterrumpidas(const std::filesystem::path& carpeta);

}  // namespace platform
