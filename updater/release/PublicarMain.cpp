// publicar: the game operator's tool for signed releases. Keys once, then per release `nueva`
// (packages and list entries) and `firmar` (the manifest); `rotar` changes keys; `comprobar`
// checks a folder as the updater would. Exit status 0 done, 1 failed, 2 wrong usage.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "updater/release/FechaUtc.h"
#include "updater/release/Publicacion.h"

namespace {

// The 30 days stated here are a separate copy of the default that Ejecutar passes for "--caduca";
// change both together.
constexpr const char* kUso =
    "uso:\n"
    "  publicar claves PRIVADA                 crea un par de claves: la privada en el archivo PRIVADA\n"
    "                                          (guárdela bien), la pública en la salida (PublicKey de\n"
    "                                          Updater.ini)\n"
    "  publicar nueva CARPETA VERSION URL_BASE PAQUETE...\n"
    "                                          copia los paquetes en CARPETA/paquetes/VERSION/ y añade a\n"
    "                                          CARPETA/updater.txt sus entradas de la versión VERSION\n"
    "  publicar firmar PRIVADA CARPETA [--caduca DÍAS]\n"
    "                                          escribe la firma CARPETA/updater.txt.sig, válida DÍAS\n"
    "                                          días (30 si no se indica), con la cadena de claves\n"
    "  publicar rotar VIEJA NUEVA CARPETA      cambia de clave: crea la clave NUEVA y añade a\n"
    "                                          CARPETA/updater.claves su clave pública firmada por VIEJA\n"
    "  publicar comprobar PUBLICA CARPETA [--dias DÍAS]\n"
    "                                          comprueba la carpeta como lo haría el actualizador y dice\n"
    "                                          cuánto le queda a la firma (estado 1 si caducó o si le\n"
    "                                          quedan menos de DÍAS días)\n";

// Goes to stderr, so that stdout carries only results.
int Uso() {
  std::fputs(kUso, stderr);
  return 2;
}

// DÍAS as a whole number; -1 for anything else.
int64_t Dias(const std::string& texto) {
  // Six digits at most keep stoll, and the later product with 86400, far from overflow. Signs and
  // blanks are refused; "007" is read as 7.
  if (texto.empty() || texto.size() > 6 || texto.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoll(texto);
}

// The days of an optional "OPCION DÍAS" after the three words of `a`: `omision` without one, -1
// for any other word or value.
int64_t DiasDeOpcion(const std::vector<std::string>& a, const char* opcion, int64_t omision) {
  // Callers must pass three or five words: with four, a[4] would be out of range.
  if (a.size() == 3) return omision;
  return a[3] == opcion ? Dias(a[4]) : -1;
}

void Decir(const std::string& texto) { std::printf("%s\n", texto.c_str()); }

int Ejecutar(const std::vector<std::string>& a) {
  using namespace updater::release;
  // main has already turned away a call without words, so a[0] exists.
  const std::string& orden = a[0];
  if (orden == "claves" && a.size() == 2) {
    // The public key is printed alone, ready to be copied or captured.
    Decir(CrearClaves(a[1]));
    return 0;
  }
  if (orden == "nueva" && a.size() >= 5) {
    // Words from the fifth on are packages; the size test ensures at least one.
    NuevaVersion(a[1], a[2], a[3], std::vector<std::filesystem::path>(a.begin() + 4, a.end()));
    Decir("Versión " + a[2] + " añadida a " + (std::filesystem::path(a[1]) / "updater.txt").string() +
          ". Fírmela ahora con: publicar firmar PRIVADA " + a[1]);
    return 0;
  }
  if (orden == "firmar" && (a.size() == 3 || a.size() == 5)) {
    const int64_t dias = DiasDeOpcion(a, "--caduca", 30);
    // Only a malformed option is wrong usage, status 2. "--caduca 0" goes through and is refused
    // by Firmar with its range, status 1.
    if (dias < 0) return Uso();
    Decir(Firmar(a[1], a[2], dias, AhoraUtc()));
    return 0;
  }
  if (orden == "rotar" && a.size() == 4) {
    // The new public key takes the first line of the output, and the advice on what to do next
    // follows it.
    Decir(Rotar(a[1], a[2], a[3]));
    Decir("Clave nueva añadida a " + (std::filesystem::path(a[3]) / "updater.claves").string() +
          ". Firme desde ahora con ella: publicar firmar " + a[2] + " " + a[3]);
    return 0;
  }
  if (orden == "comprobar" && (a.size() == 3 || a.size() == 5)) {
    // Without the option no margin is asked for.
    const int64_t dias = DiasDeOpcion(a, "--dias", 0);
    if (dias < 0) return Uso();
    Decir(Comprobar(a[1], a[2], AhoraUtc(), dias));
    return 0;
  }
  // Reached by an unknown order and also by a known one with the wrong number of words.
  return Uso();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Uso();
  try {
    // The program's own name is left out, so a[0] is the order.
    return Ejecutar(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    // Any failure, a check that does not hold included, ends with its message on stderr and status
    // 1, which scripts can tell from wrong usage.
    std::fprintf(stderr, "publicar: %s\n", e.what());
    return 1;
  }
}
