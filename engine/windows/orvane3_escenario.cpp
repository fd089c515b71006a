// orvane3-escenario.exe: the client scenario of engine/core/Escenario.h and EscenarioPlanas.h
// against the registered Orvane3.dll, both objects created by CoCreateInstance and called through
// widl's declarations of the interfaces, the plain functions through the DLL's exports; prints the
// results as the Linux build's orvane3-escenario does.
#include <initguid.h>
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "Orvane3_h.h"
#include "engine/core/Escenario.h"
#include "engine/core/EscenarioPlanas.h"

namespace {

// The scenario's objects, created by CoCreateInstance; its text, or empty when a call failed.
std::string Objetos(bool raros) {
  ITerreno* terreno = nullptr;
  ILucesManager* luces = nullptr;
  std::string out;
  if (SUCCEEDED(CoCreateInstance(CLSID_Terreno, nullptr, CLSCTX_INPROC_SERVER, IID_ITerreno,
                                 reinterpret_cast<void**>(&terreno))) &&
      SUCCEEDED(CoCreateInstance(CLSID_LucesManager, nullptr, CLSCTX_INPROC_SERVER, IID_ILucesManager,
                                 reinterpret_cast<void**>(&luces)))) {
    out = orvane3::escenario::Ejecutar<LONG, LONG>(terreno, luces, raros);
  }
  if (terreno != nullptr) terreno->Release();
  if (luces != nullptr) luces->Release();
  return out;
}

}  // namespace

int main() {
  _setmode(_fileno(stdout), _O_BINARY);  // the same bytes as the Linux build prints
  if (FAILED(CoInitialize(nullptr))) return 1;
  std::string out = Objetos(false);
  const std::string raros = Objetos(true);
  // The registered DLL that COM loaded; the plain functions are its exports.
  const HMODULE dll = GetModuleHandleW(L"Orvane3.dll");
  const std::string planas = dll == nullptr ? std::string() : orvane3::escenario::EjecutarPlanas([&](const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(dll, name));
  });
  int status = 1;
  if (!out.empty() && !raros.empty() && !planas.empty()) {
    out += raros;
    out += planas;
    std::fwrite(out.data(), 1, out.size(), stdout);
    status = 0;
  }
  CoUninitialize();
  return status;
}
