/*
 * Carries out the operator's commands on a publication folder. NuevaVersion copies packages and
 * extends the list; Firmar reads that list, hashes the file that ArchivoDeUrl finds for each URL
 * and writes the manifest; Comprobar repeats the same lookup and compares it with the signed
 * records. Rotar extends the key chain, which Firmar then copies into the manifest. The commands
 * share no state but the folder's files, so a changed list or chain needs a new signature before
 * Comprobar accepts the folder. NuevaVersion, Firmar and Rotar make their checks before their
 * first write.
 */
#include "updater/release/Publicacion.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>

#include "platform/os/AtomicFile.h"
#include "platform/os/CaseInsensitivePath.h"
#include "platform/crypto/Crypto.h"
#include "platform/os/RegularFile.h"
#include "updater/ErrorActualizacion.h"
#include "updater/ListaActualizaciones.h"
#include "updater/NumberReading.h"
#include "updater/release/ClavePrivada.h"
#include "updater/release/Codificacion.h"
#include "updater/release/ComprobacionFirma.h"
#include "updater/release/FechaUtc.h"
#include "updater/release/Manifiesto.h"

namespace updater::release {
namespace {

using Error = std::runtime_error;

// What a manifest line records about a package's bytes; MismosBytes takes two equal ones as equal
// content.
struct Huella {
  uint64_t longitud = 0;
  platform::Sha256Digest sha256{};
};

// Length and SHA-256 of a file, read once in pieces. Throws when it cannot be read.
Huella HuellaDeArchivo(const std::filesystem::path& ruta) {
  std::error_code ec;
  // With `ec` a failed lookup gives false and does not throw, so it ends in this same message.
  if (!std::filesystem::is_regular_file(ruta, ec)) throw Error("no existe el archivo " + ruta.string());
  std::ifstream in(ruta, std::ios::binary);
  platform::Sha256 hash;
  Huella h;
  std::string buffer(256 * 1024, '\0');
  // The last read comes up short and sets eof, and gcount tells how much of the buffer is real:
  // 600 KiB arrive as 256, 256 and 88. An empty file makes one round of 0 bytes.
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto n = static_cast<size_t>(in.gcount());
    hash.Update(std::string_view(buffer.data(), n));
    h.longitud += n;
  }
  // Only reaching the end sets eof. A file that did not open never enters the loop, and a read
  // error leaves it early; both throw here and do not pass off a partial digest as the file's.
  if (!in.eof()) throw Error("no se pudo leer " + ruta.string());
  h.sha256 = hash.Final();
  return h;
}

// `falta` is the whole message of the exception, so that each caller can say what the missing file
// means.
std::string Leer(const std::filesystem::path& ruta, const std::string& falta) {
  std::string bytes;
  if (!platform::ReadWholeFile(ruta, bytes)) throw Error(falta);
  return bytes;
}

std::string LeerSiExiste(const std::filesystem::path& ruta) {
  std::error_code ec;
  // symlink_status looks at the link itself, so a dangling link counts as present and fails in
  // Leer; it is not taken for a missing file.
  if (!std::filesystem::exists(std::filesystem::symlink_status(ruta, ec))) return "";
  return Leer(ruta, "No se pudo leer " + ruta.string() + ".");
}

void Escribir(const std::filesystem::path& ruta, std::string_view bytes) {
  std::string error;
  if (!platform::ReplaceFileAtomically(ruta, bytes, &error)) throw Error("No se pudo escribir " + ruta.string() + ": " + error + ".");
}

// Each URL once, in list order: one manifest line per package.
std::vector<std::string> SinRepetir(const std::vector<std::string>& urls) {
  std::vector<std::string> unicas;
  std::set<std::string> vistas;
  for (const std::string& u : urls) {
    // insert reports true only the first time. A list may give one URL under several versions, but
    // a manifest that names it twice is refused by its reader.
    if (vistas.insert(u).second) unicas.push_back(u);
  }
  return unicas;
}

// The value of one hex digit in either case, or -1, which ArchivoDeUrl takes as a bad escape.
int Hexadecimal(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool EmpiezaPorHttp(std::string_view u) { return u.starts_with("http://") || u.starts_with("https://"); }

// Accepts a number only in its one plain spelling: "7" and "-12" pass, "07", "-0", "-05" and "+7"
// do not. The text itself becomes a folder name and part of the list, so one version must not have
// two forms.
std::optional<int> Entero16(const std::string& texto) {
  int v = 0;
  auto [end, ec] = std::from_chars(texto.data(), texto.data() + texto.size(), v);
  const bool canonico = !texto.empty() && texto != "-0" && !(texto.size() > 1 && texto[0] == '0') &&
                        !(texto.size() > 2 && texto.starts_with("-0"));
  // `ec` catches text without a number and values too large for int, the end pointer catches a
  // tail as in "12a", and the range catches 32768, which int would hold.
  if (ec != std::errc() || end != texto.data() + texto.size() || !canonico || v < -32768 || v > 32767) return std::nullopt;
  return v;
}

// The name goes unchanged into a path, a URL and the list, so it may hold no slash, no "#" and
// nothing that a URL would have to escape.
bool NombreDePaquete(const std::string& nombre) {
  if (nombre.size() < 4 || nombre == "." || nombre == "..") return false;
  for (char c : nombre) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
                    c == '_';
    if (!ok) return false;
  }
  return true;
}

// The key chain of `carpeta` (updater.claves; empty when there is none), each line checked
// against the one before it. Throws when it is malformed or broken.
std::vector<ClaveEncadenada> LeerCadenaDeCarpeta(const std::filesystem::path& carpeta) {
  const std::filesystem::path ruta = carpeta / "updater.claves";
  std::string error;
  // A missing file reads as empty text, which LeerCadena accepts as a chain of no keys.
  const std::optional<std::vector<ClaveEncadenada>> cadena = LeerCadena(LeerSiExiste(ruta), &error);
  if (!cadena) throw Error(ruta.string() + " no es una cadena de claves (" + error + ").");
  if (const std::optional<size_t> rota = EslabonRoto(*cadena)) {
    throw Error(ruta.string() + " está rota: la clave de la línea " + std::to_string(*rota + 1) +
                " no está firmada por la de la línea anterior.");
  }
  return *cadena;
}

// "1 paquete", "2 paquetes": `n` and the words that follow it, singular or plural.
std::string Contar(uint64_t n, const std::string& singular, const std::string& plural) {
  return std::to_string(n) + " " + (n == 1 ? singular : plural);
}

// How much of a signature's validity is left, `restante` seconds, in whole days.
std::string Queda(int64_t restante) {
  if (restante < 86400) return "queda menos de un día";
  // The division drops the started day: 172799 seconds, one short of two days, is told as 1 day.
  const int64_t dias = restante / 86400;
  return (dias == 1 ? "queda " : "quedan ") + Contar(static_cast<uint64_t>(dias), "día", "días");
}

// Every write of publicar lands inside `carpeta`: a link in it would take one elsewhere (a
// paquetes/ or an updater.txt.sig that leads to another folder or file), so none is accepted.
void RechazarEnlaces(const std::filesystem::path& carpeta) {
  std::error_code ec;
  // By default the walk does not go down through a linked folder but still meets the link as an
  // entry, which is what gets tested. `carpeta` itself is not an entry, so it may be a link.
  for (std::filesystem::recursive_directory_iterator it(carpeta, ec), fin; !ec && it != fin; it.increment(ec)) {
    if (platform::IsLink(it->path())) {
      throw Error("La carpeta " + carpeta.string() + " tiene un enlace simbólico, " + it->path().string() +
                  ": publicar no escribe a través de enlaces. Ponga en su lugar el archivo o la carpeta misma.");
    }
  }
}

bool MismosBytes(const std::filesystem::path& a, const std::filesystem::path& b) {
  const Huella ha = HuellaDeArchivo(a), hb = HuellaDeArchivo(b);
  return ha.longitud == hb.longitud && ha.sha256 == hb.sha256;
}

}  // namespace

std::filesystem::path ArchivoDeUrl(const std::filesystem::path& carpeta, const std::string& URL) {
  const size_t esquema = URL.find("://");
  if (!EmpiezaPorHttp(URL) || esquema == std::string::npos) throw Error("la dirección " + URL + " no es http ni https");
  // The search starts after "://", so that the scheme's own slashes are not taken for the start of
  // the path.
  const size_t barra = URL.find('/', esquema + 3);
  if (barra == std::string::npos) throw Error("la dirección " + URL + " no tiene ruta");
  // Without a "?" find gives npos, and the count is still larger than what is left, so substr runs
  // to the end.
  const std::string ruta = URL.substr(barra, URL.find('?', barra) - barra);
  std::filesystem::path archivo = carpeta;
  bool alguno = false;
  std::string segmento;
  // The round at i == size closes the last segment, which has no slash after it.
  for (size_t i = 0; i <= ruta.size(); ++i) {
    if (i == ruta.size() || ruta[i] == '/') {
      // Checked after decoding: an escaped "/" or "\" would otherwise hide a ".." inside one segment.
      if (segmento == "." || segmento == ".." || segmento.find_first_of(std::string("/\\\0", 3)) != std::string::npos) {
        throw Error("la ruta de " + URL + " sale de la carpeta");
      }
      // The leading slash and doubled ones give empty segments, which are dropped: "/p//a.zip"
      // names p/a.zip.
      if (!segmento.empty()) {
        archivo /= segmento;
        alguno = true;
      }
      segmento.clear();
    } else if (ruta[i] == '%') {
      // The bound on `hi` also covers the read for `lo`, made only when `hi` is a digit. "%2F"
      // gives 2 and 15, that is 2 << 4 | 15 = 47, a "/" that the segment check then refuses.
      const int hi = i + 2 < ruta.size() ? Hexadecimal(ruta[i + 1]) : -1, lo = hi >= 0 ? Hexadecimal(ruta[i + 2]) : -1;
      if (lo < 0) throw Error("la ruta de " + URL + " tiene un escape % no válido");
      segmento += static_cast<char>(hi << 4 | lo);
      i += 2;
    } else {
      segmento += ruta[i];
    }
  }
  if (!alguno) throw Error("la dirección " + URL + " no nombra ningún archivo");
  return archivo;
}

std::string CrearClaves(const std::filesystem::path& privada) {
  platform::Ed25519KeyPair par = platform::GenerateEd25519();
  // Saved before the public key is returned: if this throws, the operator gets no public key whose
  // private half was not kept.
  GuardarClavePrivada(privada, par.privateKey);
  return Base64(par.publicKey);
}

void NuevaVersion(const std::filesystem::path& carpeta, const std::string& version, const std::string& urlBase,
                  const std::vector<std::filesystem::path>& paquetes) {
  const std::optional<int> v = Entero16(version);
  if (!v) throw Error("La versión \"" + version + "\" no es un número entero de -32768 a 32767.");
  std::string base = urlBase;
  while (base.ends_with('/')) base.pop_back();
  // "#" would split the entry in the list. The explicit length 6 makes the NUL one of the refused
  // characters and not the end of the set.
  if (!EmpiezaPorHttp(base) || base.find_first_of(std::string("# \t\r\n\0", 6)) != std::string::npos) {
    throw Error("La dirección base \"" + urlBase + "\" debe empezar por http:// o https:// y no tener \"#\" ni blancos.");
  }
  if (paquetes.empty()) throw Error("Falta al menos un paquete.");
  RechazarEnlaces(carpeta);

  const std::filesystem::path rutaLista = carpeta / "updater.txt";
  const std::string lista = LeerSiExiste(rutaLista);
  // The list's shape is version#URL pairs; a lone version at the end would swallow our first one.
  if (!lista.empty() && (std::count(lista.begin(), lista.end(), '#') + 1) % 2 != 0) {
    // Separators plus one is the number of fields: "1#u" has two and passes, "1#u#2" has three and
    // stops here.
    throw Error(rutaLista.string() + " no tiene la forma versión#dirección#versión#dirección...");
  }
  // `k` numbers the fields: even ones are versions, odd ones URLs. Every version is compared, not
  // just the last: 5 is refused for "3#u#6#w" at k = 2.
  for (size_t k = 0, at = 0; at < lista.size(); ++k) {
    const size_t fin = lista.find('#', at);
    if (k % 2 == 0 && !(*v > Val(std::string_view(lista).substr(at, fin - at)))) {
      throw Error("La versión " + version + " no es mayor que la versión " +
                  std::string(std::string_view(lista).substr(at, fin - at)) + " que ya está en la lista.");
    }
    // The last field has no "#" after it, so `at` jumps to the end and the loop stops.
    at = fin == std::string::npos ? lista.size() : fin + 1;
  }

  // Each release in a folder of its own: a resource's package keeps its name release after release.
  const std::filesystem::path destino = carpeta / "paquetes" / version;
  std::map<std::string, std::string> nombres;
  for (const std::filesystem::path& p : paquetes) {
    const std::string nombre = p.filename().string();
    if (!NombreDePaquete(nombre)) {
      throw Error("El nombre de paquete \"" + nombre +
                  "\" no vale: solo letras, cifras, \".\", \"-\" y \"_\", y al menos cuatro caracteres.");
    }
    // The key is the lower-case name and the value the spelling given. On a clash emplace keeps
    // the first, so `otro` tells a package named twice from two that differ in case.
    const auto [otro, nuevo] = nombres.emplace(platform::ToLowerAscii(nombre), nombre);
    if (!nuevo && otro->second == nombre) throw Error("El paquete " + nombre + " se nombró dos veces.");
    if (!nuevo) {
      throw Error("Los paquetes " + otro->second + " y " + nombre +
                  " solo se distinguen por mayúsculas y minúsculas: en Windows serían el mismo archivo.");
    }
    // Called only for its exception: an unreadable package must stop the command before anything
    // is copied.
    HuellaDeArchivo(p);
    std::error_code ec;
    // A file already there with the same bytes is accepted, so a run cut short before the list was
    // written can be repeated.
    if (std::filesystem::exists(destino / nombre, ec) && !MismosBytes(p, destino / nombre)) {
      throw Error("Ya hay un paquete publicado " + (destino / nombre).string() +
                  " con otro contenido: un paquete publicado no se cambia, publíquelo con otro nombre.");
    }
  }

  // The folder changes from here on: packages first and the list last, so that no entry is written
  // before its file is in place.
  std::filesystem::create_directories(destino);
  std::string entradas = lista;
  for (const std::filesystem::path& p : paquetes) {
    const std::string nombre = p.filename().string();
    // The copy grows under another name in the same folder and is then renamed, so the final name
    // does not show a half-written package. What an interrupted run left in `parcial` is
    // overwritten.
    const std::filesystem::path final = destino / nombre, parcial = destino / ("." + nombre + ".copia");
    std::error_code ec;
    if (!std::filesystem::exists(final, ec)) {
      std::filesystem::copy_file(p, parcial, std::filesystem::copy_options::overwrite_existing);
      std::filesystem::rename(parcial, final);
    }
    entradas += (entradas.empty() ? "" : "#") + version + "#" + base + "/paquetes/" + version + "/" + nombre;
  }
  Escribir(rutaLista, entradas);
}

std::string Firmar(const std::filesystem::path& privada, const std::filesystem::path& carpeta, int64_t dias,
                   int64_t ahora) {
  if (dias < 1 || dias > 3650) throw Error("Los días de validez deben ir de 1 a 3650.");
  const platform::Ed25519PrivateKey clave = LeerClavePrivada(privada);
  RechazarEnlaces(carpeta);
  const std::vector<ClaveEncadenada> cadena = LeerCadenaDeCarpeta(carpeta);
  const platform::Ed25519PublicKey publica = platform::PublicKeyOf(clave);
  // Players who followed the chain trust only its last key: a manifest by any other would lock them out.
  if (!cadena.empty() && cadena.back().clave != publica) {
    throw Error("No se firmó nada: la clave " + privada.string() + " (pública " + Base64(publica) +
                ") no es la última de la cadena " + (carpeta / "updater.claves").string() + " (" +
                Base64(cadena.back().clave) + "); firme con la clave creada por el último \"publicar rotar\".");
  }
  const std::filesystem::path rutaLista = carpeta / "updater.txt";
  // Read once: the URLs and the signed digest both come from this string, so they cannot belong to
  // two different states of the file.
  const std::string lista = Leer(rutaLista, "No se pudo leer " + rutaLista.string() + ".");
  std::vector<PaqueteFirmado> paquetes;
  for (const std::string& url : SinRepetir(URLsDeLaLista(lista))) {
    // The URL is the last field of its manifest line. It may hold spaces, but an LF would cut the
    // record in two.
    if (url.find('\n') != std::string::npos) throw Error("No se firmó nada: una dirección de la lista tiene un salto de línea.");
    Huella h;
    // Catches a URL with no usable path as well as a missing or unreadable file, to name the entry
    // at fault. One bad entry stops the whole signature.
    try {
      h = HuellaDeArchivo(ArchivoDeUrl(carpeta, url));
    } catch (const Error& e) {
      throw Error("No se firmó nada: el paquete de " + url + " no está en la carpeta (" + e.what() + ").");
    }
    paquetes.push_back({h.sha256, h.longitud, url});
  }
  // Times are in seconds, 86400 to a day: 30 days add 2592000.
  const int64_t caduca = ahora + dias * 86400;
  Escribir(carpeta / "updater.txt.sig", FirmarManifiesto(clave, cadena, platform::Sha256Of(lista), caduca, paquetes));
  const std::string conCadena =
      cadena.empty() ? "" : " y la cadena de " + Contar(cadena.size(), "clave", "claves") + " de updater.claves";
  return "Firmada " + rutaLista.string() + " con " + Contar(paquetes.size(), "paquete", "paquetes") + conCadena +
         "; la firma caduca el " + FechaUtc(caduca) + " (UTC). Clave pública: " + Base64(publica);
}

std::string Rotar(const std::filesystem::path& vieja, const std::filesystem::path& nueva,
                  const std::filesystem::path& carpeta) {
  const platform::Ed25519PrivateKey clave = LeerClavePrivada(vieja);
  RechazarEnlaces(carpeta);
  const std::vector<ClaveEncadenada> cadena = LeerCadenaDeCarpeta(carpeta);
  const std::filesystem::path ruta = carpeta / "updater.claves";
  if (!cadena.empty() && cadena.back().clave != platform::PublicKeyOf(clave)) {
    throw Error("La clave " + vieja.string() + " no es la última de la cadena " + ruta.string() +
                ": solo la clave en uso puede dar paso a la siguiente.");
  }
  // The first change of keys: players follow it only from the key that signs for them now.
  const std::string firmaActual = LeerSiExiste(carpeta / "updater.txt.sig");
  // With no updater.txt.sig the text is empty and does not parse, so `publicada` stays empty and
  // the check below does not apply.
  const std::optional<Manifiesto> publicada = LeerManifiesto(firmaActual);
  // Needed only for the first change, as later ones are tied to the chain's last key above. The
  // signature is verified over the first `firmado` bytes, without its own line.
  if (cadena.empty() && publicada &&
      !platform::VerifyEd25519(platform::PublicKeyOf(clave), std::string_view(firmaActual).substr(0, publicada->firmado),
                               publicada->firma)) {
    throw Error("La clave " + vieja.string() + " no es la que firmó " + (carpeta / "updater.txt.sig").string() +
                ": los jugadores no seguirían el cambio de clave.");
  }
  const std::string texto = LeerSiExiste(ruta);
  platform::Ed25519KeyPair par = platform::GenerateEd25519();
  const ClaveEncadenada linea{par.publicKey, platform::SignEd25519(clave, TextoDeClave(par.publicKey))};
  // Saved before the chain is extended: a failure here leaves the chain as it was, while the
  // reverse order could end it with a key that nobody holds.
  GuardarClavePrivada(nueva, par.privateKey);
  try {
    // Plain joining is enough, because LeerCadena has already refused a text whose last line lacks
    // its LF.
    Escribir(ruta, texto + LineaClave(linea));
  } catch (...) {
    // Without its chain line the new key could sign for nobody: it goes too.
    std::error_code ec;
    // Taking `ec` keeps a failed removal from throwing over the write error that is passed on
    // next.
    std::filesystem::remove(nueva, ec);
    throw;
  }
  return Base64(par.publicKey);
}

std::string Comprobar(const std::string& publica, const std::filesystem::path& carpeta, int64_t ahora,
                      int64_t diasMinimos) {
  const std::vector<platform::Ed25519PublicKey> claves = LeerClavesPublicas(publica);
  if (claves.empty()) throw Error("Falta la clave pública.");
  const std::filesystem::path rutaLista = carpeta / "updater.txt", rutaFirma = carpeta / "updater.txt.sig";
  const std::string lista = Leer(rutaLista, "No se pudo leer " + rutaLista.string() + ".");
  const std::string firma = Leer(rutaFirma, "No se pudo leer " + rutaFirma.string() + ": falta la firma (publicar firmar).");
  Manifiesto m;
  try {
    // A failure here ends the check at once, since without a valid manifest there are no records
    // to compare the packages with.
    m = ComprobarManifiesto(firma, lista, claves, ahora);
  } catch (const ErrorFirma& e) {
    throw ErrorActualizacion("La publicación no es válida: " + std::string(e.what()) + ".");
  }
  // From here on problems are gathered, so that the operator sees all of them in one run.
  std::string fallos;
  // They differ, for one, when Rotar has added a key and the list has not been signed since.
  if (LeerCadenaDeCarpeta(carpeta) != m.cadena) {
    fallos += "\n  " + rutaFirma.string() + " no lleva la cadena de claves de updater.claves: fírmela de nuevo "
              "con la última clave (publicar firmar)";
  }
  const std::vector<std::string> urls = SinRepetir(URLsDeLaLista(lista));
  for (const std::string& url : urls) {
    const PaqueteFirmado* p = m.Paquete(url);
    std::string fallo;
    if (p == nullptr) {
      fallo = "no figura en la firma";
    } else {
      try {
        const std::filesystem::path archivo = ArchivoDeUrl(carpeta, url);
        const Huella h = HuellaDeArchivo(archivo);
        const std::string diferencia = DiferenciaPaquete(*p, h.longitud, h.sha256);
        if (!diferencia.empty()) fallo = archivo.string() + " no coincide con su firma: " + diferencia;
      } catch (const Error& e) {
        // Kept as this entry's problem, so the loop goes on to the next package.
        fallo = e.what();
      }
    }
    if (!fallo.empty()) fallos += "\n  " + url + ": " + fallo;
  }
  if (!fallos.empty()) throw ErrorActualizacion("La publicación no es válida:" + fallos);
  const int64_t restante = m.caduca - ahora;
  const std::string resumen = "Correcto: " + Contar(urls.size(), "paquete firmado", "paquetes firmados") +
                              "; la firma caduca el " + FechaUtc(m.caduca) + " (UTC): " + Queda(restante) + ".";
  // A signature still in force fails too when it falls short of the margin: with 7 days asked,
  // 604799 seconds left is one too few. The message opens with the same summary as a success.
  if (restante < diasMinimos * 86400) {
    throw ErrorActualizacion(resumen + " Se pidieron al menos " +
                             Contar(static_cast<uint64_t>(diasMinimos), "día", "días") +
                             ": fírmela de nuevo (publicar firmar) antes de que caduque, o los jugadores no podrán "
                             "actualizar.");
  }
  return resumen;
}

}  // namespace updater::release
