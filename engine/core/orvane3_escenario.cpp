// orvane3-escenario LIBRARY: runs the client scenario of engine/core/Escenario.h (objects, with
// ordinary and odd floats) and EscenarioPlanas.h (plain functions) against the library file
// (libOrvane3.so) and prints its results, for comparison with the Windows build.
#include <cstdio>

#include "engine/core/Escenario.h"
#include "engine/core/EscenarioPlanas.h"
#include "engine/core/ILucesManager.h"
#include "engine/core/ITerreno.h"
#include "engine/core/Orvane3Ids.h"
#include "platform/SharedLibrary.h"

namespace {

template <class I>
I* Crear(void* getClassObject, REFCLSID clsid, REFIID iid) {
  auto get = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(getClassObject);
  IClassFactory* factory = nullptr;
  if (FAILED(get(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) return nullptr;
  I* object = nullptr;
  factory->CreateInstance(nullptr, iid, reinterpret_cast<void**>(&object));
  factory->Release();
  return object;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "uso: orvane3-escenario BIBLIOTECA\n");
    return 2;
  }
  platform::SharedLibrary library;
  std::string error;
  if (!library.Open(argv[1], &error)) {
    std::fprintf(stderr, "orvane3-escenario: %s\n", error.c_str());
    return 1;
  }
  void* get = library.Find("DllGetClassObject");
  if (get == nullptr) return 1;
  std::string out;
  for (bool raros : {false, true}) {
    auto* terreno = Crear<orvane3::ITerreno>(get, orvane3::CLSID_Terreno, orvane3::IID_ITerreno);
    auto* luces = Crear<orvane3::ILucesManager>(get, orvane3::CLSID_LucesManager, orvane3::IID_ILucesManager);
    if (terreno == nullptr || luces == nullptr) return 1;
    const std::string part = orvane3::escenario::Ejecutar<int32_t, intptr_t>(terreno, luces, raros);
    terreno->Release();
    luces->Release();
    if (part.empty()) return 1;
    out += part;
  }
  const std::string planas = orvane3::escenario::EjecutarPlanas([&](const char* name) { return library.Find(name); });
  if (planas.empty()) return 1;
  out += planas;
  std::fputs(out.c_str(), stdout);
  return 0;  // the library stays loaded: the process ends here
}
