// A real interruption: a child process patching a large archive is killed with SIGKILL at a
// random moment, again and again; the archive must always reopen consistent.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "platform/os/TempFolder.h"
#include "testing/ArchivoDePrueba.h"
#include "updater/archive/ArchivoRecursos.h"
#include "updater/archive/Journal.h"
#include "updater/archive/Parcheo.h"

namespace updater {
namespace {

constexpr int32_t kDatos = 64 << 20;  // resource 0: a hole of 64 MiB

// The package of resource k; its length varies so that patches overlap differently.
std::vector<std::byte> Contenido(int k) {
  // Lengths run from 100 to 20099 bytes, never zero, since an empty package is refused: k = 1
  // gives 8019, k = 3 gives 100 + 23757 % 20000 = 3857. The fill byte is k itself, so a mix-up of
  // two resources shows.
  return std::vector<std::byte>(100 + static_cast<size_t>(k * 7919 % 20000),
                                static_cast<std::byte>(k));
}

void CompruebaCoherente(const std::filesystem::path& ruta) {
  auto archivo = platform::RealFileAccess().Open(ruta, platform::OpenMode::kRead);
  const ArchivoLeido leido = LeerArchivo(*archivo);
  EXPECT_TRUE(ProblemasDeEntradas(leido).empty());
  // PosIndice counts from 1, so the index starts at file offset PosIndice - 1 and must end exactly
  // where the file does; leftovers of an interrupted patch would break the equality.
  EXPECT_EQ(leido.largo, static_cast<uint64_t>(leido.cabecera.PosIndice - 1) +
                             leido.indice.size() * kLargoEntrada);
  ASSERT_FALSE(leido.indice.empty());
  EXPECT_EQ(leido.indice[0], (EntradaIndice{7, kDatos}));
  for (size_t k = 1; k < leido.indice.size(); ++k) {
    const EntradaIndice e = leido.indice[k];
    // In round 0 resource 8 goes in right after resource 1, which leaves 2 to 7 as zero entries
    // with nothing to compare.
    if (e == EntradaIndice{}) continue;
    std::vector<std::byte> bytes(static_cast<size_t>(e.Longitud));
    platform::ReadExactlyAt(*archivo, static_cast<uint64_t>(e.Posicion - 1), bytes);
    EXPECT_EQ(bytes, Contenido(static_cast<int>(k))) << "recurso " << k;
  }
}

TEST(ParcheoMatado, ArchiveAlwaysReopensConsistent) {
  platform::TempFolder dir;
  const auto ruta = dir.path() / "Graficos.VDR";
  {
    auto archivo = platform::RealFileAccess().Open(ruta, platform::OpenMode::kReadWriteCreate);
    const std::string inicio = prueba::BytesCabecera(0, 7 + kDatos);
    const std::string indice = prueba::BytesIndice({{7, kDatos}});
    archivo->WriteAt(0, std::as_bytes(std::span(inicio)));
    archivo->WriteAt(6 + kDatos, std::as_bytes(std::span(indice)));
  }
  const unsigned semilla = std::random_device{}();
  SCOPED_TRACE("semilla " + std::to_string(semilla));
  std::mt19937 azar(semilla);
  std::uniform_int_distribution<int> espera(0, 40000);
  int interrumpidos = 0;

  for (int vuelta = 0; vuelta < 8; ++vuelta) {
    const pid_t hijo = fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
      for (int i = 0;; ++i) {
        // 7 and 40 share no factor, so 40 consecutive values of i visit each resource from 1 to 40
        // once (1, 8, 15, 22, 29, 36, 3, ... in round 0); 0 is never patched and must stay as
        // written.
        const int k = 1 + (i * 7 + vuelta) % 40;
        try {
          ParchearArchivo(platform::RealFileAccess(), ruta, false, std::to_string(k),
                          [k] { return Contenido(k); });
        } catch (...) {
          // _exit skips the exit handlers and stdio buffers copied from the parent; the normal
          // exit it makes fails the WIFSIGNALED check.
          _exit(2);
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(espera(azar)));
    ASSERT_EQ(kill(hijo, SIGKILL), 0);
    int estado = 0;
    // kill only sends the signal; the wait makes sure that no write of the child can still land
    // while the recovery runs.
    ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
    ASSERT_TRUE(WIFSIGNALED(estado)) << "the child stopped by itself with " << estado;

    if (RecuperarArchivo(platform::RealFileAccess(), ruta) != Recuperacion::kSinJournal) {
      ++interrumpidos;
    }
    CompruebaCoherente(ruta);
    EXPECT_FALSE(BuscarJournal(ruta).has_value());
  }
  RecordProperty("interrumpidos", interrumpidos);
}

}  // namespace
}  // namespace updater
