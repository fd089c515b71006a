// orvane3-escenario.exe: the client scenario of engine/core/Escenario.h against the registered
// Orvane3.dll, both objects created by CoCreateInstance and called through widl's declarations
// of the interfaces; prints the results as the Linux build's orvane3-escenario does.
#include <initguid.h>
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "Orvane3_h.h"
#include "engine/core/Escenario.h"

int main() {
  _setmode(_fileno(stdout), _O_BINARY);  // the same bytes as the Linux build prints
  if (FAILED(CoInitialize(nullptr))) return 1;
  ITerreno* terreno = nullptr;
  ILucesManager* luces = nullptr;
  int status = 1;
  if (SUCCEEDED(CoCreateInstance(CLSID_Terreno, nullptr, CLSCTX_INPROC_SERVER, IID_ITerreno,
                                 reinterpret_cast<void**>(&terreno))) &&
      SUCCEEDED(CoCreateInstance(CLSID_LucesManager, nullptr, CLSCTX_INPROC_SERVER, IID_ILucesManager,
                                 reinterpret_cast<void**>(&luces)))) {
    const std::string out = orvane3::escenario::Ejecutar<LONG, LONG>(terreno, luces);
    if (!out.empty()) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      status = 0;
    }
  }
  if (terreno != nullptr) terreno->Release();
  if (luces != nullptr) luces->Release();
  CoUninitialize();
  return status;
}
