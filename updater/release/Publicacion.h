// The operator's side of a signed release: the commands of the tool `publicar` over a folder that
// is served as the web root of the update host (updater.txt, updater.txt.sig, the key chain
// updater.claves, paquetes/VERSION/NAME).
// Every function throws std::runtime_error (ErrorActualizacion for a failed check) with a
// Spanish description of what is wrong.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace updater::release {

// Makes a key pair, writes the private key to a new file `privada` (mode 0600, never over an
// existing file) and returns the public key in base64, as Updater.ini's PublicKey takes it.
std::string CrearClaves(const std::filesystem::path& privada);

// Copies `paquetes` into carpeta/paquetes/VERSION/ and appends one entry
// VERSION#URL_BASE/paquetes/VERSION/NAME per package to carpeta/updater.txt (created when
// missing), keeping the list's format. Refuses a version that is not an integer greater than every
// version already listed, a package name other than letters, digits, ".", "-" and "_" (at least
// four characters), two packages whose names differ only in case, a package that would replace
// a published one with other bytes, and a folder that holds a symbolic link anywhere (a write
// would go through it). Nothing is changed when it refuses.
void NuevaVersion(const std::filesystem::path& carpeta, const std::string& version, const std::string& urlBase,
                  const std::vector<std::filesystem::path>& paquetes);

// Signs carpeta/updater.txt: finds each URL's package under `carpeta` by the URL's path, and
// writes carpeta/updater.txt.sig atomically, valid for `dias` days (1 to 3650) from `ahora`, with
// the key chain carpeta/updater.claves copied into it. Refuses a private key that is not the
// chain's last key, a folder with a symbolic link in it, and a private key file that anyone but
// its owner may read or write (see platform::ReadSecretFile).
// Returns a summary for the operator.
std::string Firmar(const std::filesystem::path& privada, const std::filesystem::path& carpeta, int64_t dias,
                   int64_t ahora);

// Changes keys: makes a new key pair, writes its private key to a new file `nueva` (as
// CrearClaves), appends to carpeta/updater.claves (created when missing) the new public key signed
// by the private key `vieja`, and returns the new public key in base64. Refuses a `vieja` that is
// not the chain's last key, or, for the first change, one that did not sign the published
// carpeta/updater.txt.sig (with none published, any key starts the chain). Nothing is changed
// when it refuses.
std::string Rotar(const std::filesystem::path& vieja, const std::filesystem::path& nueva,
                  const std::filesystem::path& carpeta);

// Checks `carpeta` as the updater would with the PublicKey text `publica`, for every entry of
// the list (any may be newer for some installation), and each package file against its line,
// and that the manifest carries the chain of carpeta/updater.claves. Returns a summary with the
// signature's remaining validity when everything holds and at least `diasMinimos` days of it
// are left; throws otherwise.
std::string Comprobar(const std::string& publica, const std::filesystem::path& carpeta, int64_t ahora,
                      int64_t diasMinimos = 0);

// The file under `carpeta` that the URL's path names (percent escapes decoded; query ignored).
// Throws for a URL that is not http(s) or whose path is empty or leaves the folder.
std::filesystem::path ArchivoDeUrl(const std::filesystem::path& carpeta, const std::string& URL);

}  // namespace updater::release
