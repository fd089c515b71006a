#include "platform/ModDownload.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "platform/CaseInsensitivePath.h"
#include "platform/ErrnoText.h"
#include "platform/PartFile.h"
#include "platform/PathText.h"

namespace platform {
namespace {

bool IsPartName(std::string_view name) {
  // "." + NAME + kPartSuffix + the random characters of the temporary's name.
  if (name.size() < 1 + 1 + kPartSuffix.size() + kPartRandom || name[0] != '.') return false;
  const std::string_view random = name.substr(name.size() - kPartRandom);
  if (name.substr(name.size() - kPartRandom - kPartSuffix.size(), kPartSuffix.size()) != kPartSuffix) return false;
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
      if (ec) return Fail(error, "no se pudo borrar la copia anterior " + PathText(it->path()));
    }
  }
  if (ec) return Fail(error, "no se pudo leer la carpeta " + PathText(folder) + ": " + DescribeErrno(ec.default_error_condition().value()));

  PartFile part(path);
  if (!part.ok()) {
    return Fail(error, "no se pudo crear un archivo en " + PathText(folder) + ": " + part.Reason());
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
    if (!part.Reason().empty()) text += ": " + part.Reason();
    return Fail(error, text);
  }
  if (!part.Keep(path)) return Fail(error, "no se pudo guardar " + PathText(path) + ": " + part.Reason());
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
