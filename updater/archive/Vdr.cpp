/*
 * Maps each command name to a handler: EjecutarVdr finds the name in kOrdenes, checks the number
 * of arguments and runs the handler, whose return value becomes the exit status. Handlers report
 * failure by throwing, and EjecutarVdr turns the exception into a message and status 1. The
 * reading commands go through Abrir, which loads header and index into an ArchivoLeido. Positions
 * in the index count from 1, so a resource's byte offset is Posicion - 1. Patching and recovery
 * are left to ParchearArchivo and RecuperarArchivo.
 */
#include "updater/archive/Vdr.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/PathText.h"
#include "updater/archive/ArchivoRecursos.h"
#include "updater/archive/Journal.h"
#include "updater/archive/Parcheo.h"

namespace updater {
namespace {

constexpr std::string_view kUso =
    "uso:\n"
    "  vdr list ARCHIVO                   número, posición y longitud de cada entrada\n"
    "  vdr extract ARCHIVO NUMERO SALIDA  copia el recurso NUMERO en el archivo SALIDA\n"
    "  vdr check ARCHIVO                  comprueba cabecera, índice y entradas (estado 0 o 1)\n"
    "  vdr recover ARCHIVO                deshace un parche interrumpido (journal pendiente)\n"
    "  vdr patch ARCHIVO NUMERO PAQUETE   pone el contenido de PAQUETE como recurso NUMERO\n"
    "  vdr nuevo ARCHIVO                  crea ARCHIVO como archivo de recursos vacío (no sobrescribe)\n";

// `argumentos` counts what follows the command's name. EjecutarVdr requires exactly that many
// before it calls `ejecutar`, so handlers index `args` without checking its size.
struct Orden {
  std::string_view nombre;
  size_t argumentos;
  int (*ejecutar)(std::span<const std::string_view>, std::ostream&, std::ostream&,
                  platform::FileAccess&);
};

// Shared wording: list and extract print it as a warning, check counts it as a problem.
std::string AvisoJournal(const std::filesystem::path& journal) {
  return "hay un parche interrumpido pendiente de deshacer (" + platform::PathText(journal) +
         "); ejecute vdr recover";
}

// Only warns; the caller goes on to read an archive that may hold half a patch. The text goes to
// `errores` so that it does not mix with the results on `salida`.
void AvisaSiHayJournal(const std::filesystem::path& archivo, std::ostream& errores) {
  if (const auto journal = BuscarJournal(archivo)) {
    errores << "vdr: aviso: " << AvisoJournal(*journal) << "\n";
  }
}

// Opens `ruta` for reading only and reads its header and index into `leido`.
std::unique_ptr<platform::File> Abrir(platform::FileAccess& fs, const std::filesystem::path& ruta,
                                      ArchivoLeido& leido) {
  // The returned file stays open for callers that go on to read data, as Extraer does. Listar and
  // Comprobar need only `leido` and drop it.
  auto archivo = fs.Open(ruta, platform::OpenMode::kRead);
  leido = LeerArchivo(*archivo);
  return archivo;
}

int Listar(std::span<const std::string_view> args, std::ostream& salida, std::ostream& errores,
           platform::FileAccess& fs) {
  const std::filesystem::path ruta(args[0]);
  // Comes before Abrir so that the warning is shown even when reading the header or index then
  // throws.
  AvisaSiHayJournal(ruta, errores);
  ArchivoLeido leido;
  Abrir(fs, ruta, leido);
  salida << "NumArchivos " << leido.cabecera.NumArchivos << ", PosIndice "
         << leido.cabecera.PosIndice << "\n"
         << "número\tposición\tlongitud\n";
  // The row number is the resource number, since the index is addressed by it from 0. Positions
  // are printed as stored, counting from 1.
  for (size_t k = 0; k < leido.indice.size(); ++k) {
    salida << k << "\t" << leido.indice[k].Posicion << "\t" << leido.indice[k].Longitud << "\n";
  }
  return 0;
}

// The resource number NUMERO of the command line.
int64_t Numero(std::string_view texto) {
  // Text that is not a number throws, so a mistyped NUMERO ends with status 1 and not with the
  // usage text.
  const auto numero = NumeroDeRecurso(texto);
  if (!numero) throw ErrorArchivo("\"" + std::string(texto) + "\" no es un número de recurso");
  return *numero;
}

int Extraer(std::span<const std::string_view> args, std::ostream& salida, std::ostream& errores,
            platform::FileAccess& fs) {
  const std::filesystem::path ruta(args[0]);
  AvisaSiHayJournal(ruta, errores);
  ArchivoLeido leido;
  const auto archivo = Abrir(fs, ruta, leido);
  const int64_t numero = Numero(args[1]);
  // Valid numbers run from 0 to size - 1: with two entries, 2 is refused and the message names 1
  // as the last.
  if (numero >= static_cast<int64_t>(leido.indice.size())) {
    throw ErrorArchivo("el archivo no tiene el recurso " + std::string(args[1]) +
                       " (el último es el " + std::to_string(leido.indice.size() - 1) + ")");
  }
  const EntradaIndice entrada = leido.indice[static_cast<size_t>(numero)];
  // An entry of position 0 and length 0 marks a number without a resource. It has to be refused
  // here, because Posicion - 1 below would become a huge unsigned offset.
  if (entrada == EntradaIndice{}) {
    throw ErrorArchivo("el recurso " + std::to_string(numero) + " está vacío");
  }
  // ProblemasDeEntradas looks at the whole index it is given. A copy reduced to this one entry
  // lets a good resource be extracted even when another entry is damaged.
  ArchivoLeido soloEsa = leido;
  soloEsa.indice = {entrada};
  if (const auto problemas = ProblemasDeEntradas(soloEsa); !problemas.empty()) {
    throw ErrorArchivo("el recurso " + std::to_string(numero) + " queda fuera de la zona de datos");
  }
  const std::filesystem::path salidaRuta(args[2]);
  std::error_code ec;
  // Compares the files themselves and not the path text, so "./Graficos.VDR" or a link to the
  // archive is caught too. This must precede the Open below, which would truncate the archive.
  // With `ec`, an output that does not exist yet gives false instead of an exception.
  if (std::filesystem::equivalent(ruta, salidaRuta, ec)) {
    throw ErrorArchivo("la salida no puede ser el propio archivo de recursos");
  }
  // In pieces, so that a large resource does not have to fit in memory.
  auto destino = fs.Open(salidaRuta, platform::OpenMode::kCreateTruncate);
  std::vector<std::byte> trozo(1 << 20);
  // From a position counted from 1 to an offset counted from 0: position 10 is read at offset 9.
  const uint64_t inicio = static_cast<uint64_t>(entrada.Posicion - 1);
  const uint64_t largo = static_cast<uint64_t>(entrada.Longitud);
  for (uint64_t hecho = 0; hecho < largo;) {
    // The last piece is whatever remains: 2.5 MiB are copied as 1, 1 and 0.5 MiB.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(trozo.size(), largo - hecho));
    const auto parte = std::span(trozo).first(n);
    platform::ReadExactlyAt(*archivo, inicio + hecho, parte);
    destino->WriteAt(hecho, parte);
    hecho += n;
  }
  // Flushed before the message, so success is not announced if the flush throws.
  destino->Sync();
  salida << "recurso " << numero << " (" << largo << " bytes) copiado en " << args[2] << "\n";
  return 0;
}

// Gathers the problems it finds instead of stopping at the first. They go to `salida`, because for
// this command they are the result.
int Comprobar(std::span<const std::string_view> args, std::ostream& salida, std::ostream&,
              platform::FileAccess& fs) {
  const std::filesystem::path ruta(args[0]);
  std::vector<std::string> problemas;
  // Looked for before the archive is opened, so a pending journal is reported even if the archive
  // cannot be read.
  if (const auto journal = BuscarJournal(ruta)) problemas.push_back(AvisoJournal(*journal));
  size_t entradas = 0;
  try {
    ArchivoLeido leido;
    Abrir(fs, ruta, leido);
    entradas = leido.indice.size();
    for (auto& problema : ProblemasDeEntradas(leido)) problemas.push_back(std::move(problema));
  } catch (const ErrorArchivo& e) {
    // A header or index that cannot be read counts as one more finding. Exceptions of other types
    // pass on to EjecutarVdr, which reports them as errors.
    problemas.push_back(e.what());
  }
  if (problemas.empty()) {
    salida << platform::PathText(ruta) << ": correcto (" << entradas << " entradas)\n";
    return 0;
  }
  for (const auto& problema : problemas) salida << platform::PathText(ruta) << ": " << problema << "\n";
  return 1;
}

// All three outcomes return 0, having nothing to undo included; a failure leaves as an exception.
int Recuperar(std::span<const std::string_view> args, std::ostream& salida, std::ostream&,
              platform::FileAccess& fs) {
  switch (RecuperarArchivo(fs, std::filesystem::path(args[0]))) {
    case Recuperacion::kSinJournal: salida << "no hay ningún parche pendiente de deshacer\n"; break;
    case Recuperacion::kRestaurado:
      salida << "parche interrumpido deshecho: el archivo está como antes del parche\n";
      break;
    case Recuperacion::kDescartado:
      salida << "journal incompleto borrado: el archivo no se llegó a modificar\n";
      break;
  }
  return 0;
}

// Numero is called only for its check and its result is dropped: a bad number is refused before
// ParchearArchivo starts, which then receives the number as the text typed.
int Parchea(std::span<const std::string_view> args, std::ostream& salida, std::ostream&,
            platform::FileAccess& fs) {
  const std::filesystem::path paquete(args[2]);
  // The updater names a package by its number; here the number is an argument of its own.
  Numero(args[1]);
  const std::filesystem::path archivo(args[0]);
  ParchearArchivo(fs, archivo, false, args[1],
                  [&] { return platform::ReadAll(*fs.Open(paquete, platform::OpenMode::kRead)); });
  try {
    // A bare name such as "Graficos.VDR" has an empty parent path, so the current folder is synced
    // instead.
    fs.SyncFolder(archivo.has_parent_path() ? archivo.parent_path() : ".");
  } catch (const platform::FileError&) {
    // The patch is complete; a crash before the journal's deletion is on disk undoes it whole.
  }
  salida << "recurso " << args[1] << " parcheado\n";
  return 0;
}

// An archive with no resource: the header (NumArchivos 0, the index right after it) and the
// index's entry 0, which no resource uses. An existing file is never touched.
int Crear(std::span<const std::string_view> args, std::ostream& salida, std::ostream&, platform::FileAccess& fs) {
  const std::filesystem::path ruta(args[0]);
  const std::string existe = "ya existe " + platform::PathText(ruta) + "; no se sobrescribe";
  if (fs.Exists(ruta)) throw ErrorArchivo(existe);
  const auto archivo = fs.Open(ruta, platform::OpenMode::kReadWriteCreate);
  // Made meanwhile by someone else: theirs stays as it is.
  if (archivo->Size() != 0) throw ErrorArchivo(existe);
  // PosIndice counts from 1 while WriteAt counts from 0: with the six-byte header the field holds
  // 7 and the index is written at offset 6.
  archivo->WriteAt(0, CodificarCabecera({.NumArchivos = 0, .PosIndice = static_cast<int32_t>(kLargoCabecera + 1)}));
  // NumArchivos is the highest resource number, not the number of entries, so an archive with 0
  // still has one entry and one with 1 has two.
  const EntradaIndice ninguna[] = {EntradaIndice{}};
  archivo->WriteAt(kLargoCabecera, CodificarIndice(ninguna));
  archivo->Sync();
  salida << "archivo de recursos vacío creado: " << platform::PathText(ruta) << "\n";
  return 0;
}

// A new command needs a row here and a line in kUso. The count must cover the highest index its
// handler reads from `args`.
constexpr Orden kOrdenes[] = {
    {"list", 1, Listar},     {"extract", 3, Extraer}, {"check", 1, Comprobar},
    {"recover", 1, Recuperar}, {"patch", 3, Parchea}, {"nuevo", 1, Crear},
};

}  // namespace

int EjecutarVdr(std::span<const std::string_view> args, std::ostream& salida,
                std::ostream& errores, platform::FileAccess& fs) {
  if (args.empty()) {
    errores << kUso;
    return 2;
  }
  const auto orden = std::find_if(std::begin(kOrdenes), std::end(kOrdenes),
                                  [&](const Orden& o) { return o.nombre == args[0]; });
  if (orden == std::end(kOrdenes)) {
    errores << "vdr: orden desconocida: " << args[0] << "\n" << kUso;
    return 2;
  }
  // args[0] is the command itself. The empty case has returned above, so the subtraction cannot
  // wrap.
  if (args.size() - 1 != orden->argumentos) {
    errores << "vdr: " << orden->nombre << " espera " << orden->argumentos
            << (orden->argumentos == 1 ? " argumento" : " argumentos") << "\n"
            << kUso;
    return 2;
  }
  try {
    // Drops the command's name, so that args[0] in a handler is ARCHIVO.
    return orden->ejecutar(args.subspan(1), salida, errores, fs);
  } catch (const std::exception& e) {
    errores << "vdr: error: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace updater
