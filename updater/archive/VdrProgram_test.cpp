// The built vdr program: arguments in, results on standard output, the exit status out.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "platform/os/TempFolder.h"
#include "testing/ArchivoDePrueba.h"

namespace updater {
namespace {

using namespace prueba;

TEST(VdrProgram, ReportsThroughItsExitStatus) {
  const platform::TempFolder dir;
  const auto archivo = dir.path() / "Graficos.VDR";
  // Six header bytes and five of data put the index at position 12.
  Escribir(archivo, BytesCabecera(1, 12) + "abcde" + BytesIndice({{7, 3}, {10, 2}}));
  // Runs the program through the shell with standard error merged into `salida`, so the usage text
  // is captured too. Returns -1, which no check expects, when the program cannot be started or
  // does not exit normally.
  const auto ejecuta = [](const std::string& args, std::string& salida) {
    FILE* tubo = popen((std::string(VDR_PROGRAMA) + " " + args + " 2>&1").c_str(), "r");
    if (tubo == nullptr) return -1;
    char buffer[256];
    salida.clear();
    while (fgets(buffer, sizeof buffer, tubo) != nullptr) salida += buffer;
    // pclose gives a wait status, from which the macros below take the exit code.
    const int estado = pclose(tubo);
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
  };
  std::string salida;
  EXPECT_EQ(ejecuta("check '" + archivo.string() + "'", salida), 0);
  EXPECT_EQ(salida, archivo.string() + ": correcto (2 entradas)\n");
  // The header still announces entries 0 and 1 but only one is written, so the index runs past the
  // end of the file.
  Escribir(archivo, BytesCabecera(1, 12) + "abcde" + BytesIndice({{7, 3}}));
  EXPECT_EQ(ejecuta("check '" + archivo.string() + "'", salida), 1);
  EXPECT_NE(salida.find("sobrepasa el final del archivo"), std::string::npos);
  EXPECT_EQ(ejecuta("", salida), 2);
  EXPECT_NE(salida.find("uso:"), std::string::npos);
}

}  // namespace
}  // namespace updater
