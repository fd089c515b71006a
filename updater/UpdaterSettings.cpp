#include "updater/UpdaterSettings.h"

#include <charconv>

#include "updater/ErrorActualizacion.h"
#include "updater/General.h"

namespace updater {
namespace {

// A whole number from `lowest` to `highest`; anything else takes `fallback`, so that no setting can
// switch a guard off or make a transfer wait forever.
int32_t Whole(const std::string& text, int32_t fallback, int32_t lowest, int32_t highest) {
  int32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit, so "1k" gives 1 with the end before
  // "k" and is refused here; an empty text or an overflow sets ec.
  if (ec != std::errc() || end != text.data() + text.size() || value < lowest || value > highest) return fallback;
  return value;
}

int32_t Seconds(const std::string& text, int32_t fallback) { return Whole(text, fallback, 1, 3600); }

std::string OrDefault(std::string value, const char* fallback) {
  return value.empty() ? std::string(fallback) : value;
}

// The non-empty items of a comma-separated list, blanks around each dropped.
std::vector<std::string> Lista(const std::string& text) {
  std::vector<std::string> items;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    size_t first = at, last = end;
    while (first < last && (text[first] == ' ' || text[first] == '\t')) ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
    if (last > first) items.push_back(text.substr(first, last - first));
    at = end + 1;
  }
  return items;
}

}  // namespace

UpdaterSettings LeerUpdaterSettings(const std::filesystem::path& carpetaPrograma) {
  // One read and one parse for every key: the file is opened once, not once a key.
  const IniLeido ini(carpetaPrograma / "Updater.ini");
  auto leer = [&ini](std::string_view key) { return ini.Leer("Updater", key); };
  UpdaterSettings s;
  s.Host = OrDefault(leer("Host"), UPDATER_DEFAULT_HOST);
  s.Mirrors = Lista(leer("Mirrors"));
  s.WebSite = OrDefault(leer("WebSite"), UPDATER_DEFAULT_WEBSITE);
  s.Timeouts.ConnectTimeout = Seconds(leer("ConnectTimeout"), UPDATER_DEFAULT_CONNECT_TIMEOUT);
  s.Timeouts.StallTimeout = Seconds(leer("StallTimeout"), UPDATER_DEFAULT_STALL_TIMEOUT);
  s.Timeouts.ListTimeout = Seconds(leer("ListTimeout"), UPDATER_DEFAULT_LIST_TIMEOUT);
  s.Timeouts.BusyTimeout = Seconds(leer("BusyTimeout"), UPDATER_DEFAULT_BUSY_TIMEOUT);
  s.Timeouts.MinSpeed = Whole(leer("MinSpeed"), UPDATER_DEFAULT_MIN_SPEED, 1, kMaximaMinSpeed);
  s.Timeouts.MinSpeedTime = Seconds(leer("MinSpeedTime"), UPDATER_DEFAULT_MIN_SPEED_TIME);
  s.PublicKey = leer("PublicKey");
  s.Progreso = Whole(leer("Progreso"), 0, 0, 1) == 1;
  return s;
}

void GuardarClavePublica(const std::filesystem::path& carpetaPrograma, const std::string& clave) {
  std::string error;
  if (!EscribirIni(carpetaPrograma / "Updater.ini", "Updater", "PublicKey", clave, &error)) {
    throw ErrorActualizacion("No se pudo guardar en Updater.ini la nueva clave pública del juego: " + error +
                             ". No se instaló nada; se volverá a intentar en el próximo inicio.");
  }
}

std::string UrlListaActualizaciones(const UpdaterSettings& settings) {
  return "http://" + settings.Host + "/updater.txt";
}

}  // namespace updater
