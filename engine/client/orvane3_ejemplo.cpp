// orvane3-ejemplo: a client of libOrvane3.so on Linux. It creates a Terreno and a LucesManager by
// their ProgIDs through the registry file, shades a small hilly map with the sun, paints a few
// coloured lights over it and writes the map colours as a PNG (4 x 4 pixels a tile).
//
//   orvane3-ejemplo [--registrar BIBLIOTECA] [SALIDA.png]
//
// --registrar first registers the library (as DllRegisterServer does) in the registry file
// ($ORVANE3_REGISTRY, else ~/.local/share/Orvane3/registry.reg).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "platform/ui/StdPicture.h"
#include "engine/server/ILucesManager.h"
#include "engine/server/ITerreno.h"
#include "engine/server/Orvane3Ids.h"
#include "engine/client/orvane3_client.h"
#include "platform/ui/PictureFile.h"

namespace {

constexpr int32_t kTamanio = 48;
constexpr int kElementos = kTamanio * kTamanio;
constexpr int kEscala = 4;

struct Vector {
  float x, y, z;
};
struct Esquinas {
  float hs[4];
  float h;
};

float Altura(int x, int y) {
  return 3.0f * std::sin(x * 0.21f) * std::cos(y * 0.17f) + 1.5f * std::sin((x + y) * 0.11f);
}

int Fallo(const std::string& texto) {
  std::fprintf(stderr, "orvane3-ejemplo: %s\n", texto.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string salida = "orvane3-ejemplo.png";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--registrar") == 0 && i + 1 < argc) {
      std::string error;
      if (FAILED(orvane3::client::RegisterLibrary(argv[++i], false, &error))) return Fallo(error);
    } else {
      salida = argv[i];
    }
  }

  orvane3::client::Orvane3Client cliente;
  orvane3::ITerreno* terreno = nullptr;
  orvane3::ILucesManager* luces = nullptr;
  if (FAILED(cliente.CreateInstance("Orvane3.Terreno", orvane3::IID_ITerreno, reinterpret_cast<void**>(&terreno))) ||
      FAILED(cliente.CreateInstance("Orvane3.LucesManager", orvane3::IID_ILucesManager,
                                    reinterpret_cast<void**>(&luces)))) {
    if (terreno != nullptr) terreno->Release();
    return Fallo(cliente.last_error() + " (registre la biblioteca con --registrar)");
  }

  // The client's arrays: base colours (grass to rock by height), intensities, heights, shadows.
  std::vector<int32_t> base(kElementos), colores(kElementos), original(kElementos);
  std::vector<uint8_t> intensidad(kElementos + 1), sombra(kElementos);
  std::vector<int16_t> alturas(kElementos);
  std::vector<Esquinas> esquinas(kElementos);
  std::vector<Vector> normales(kElementos);
  for (int y = 0; y < kTamanio; ++y) {
    for (int x = 0; x < kTamanio; ++x) {
      const int k = y * kTamanio + x;
      const float h = Altura(x, y);
      const int roca = std::clamp(static_cast<int>((h + 4.5f) * 28.0f), 0, 255);
      const int r = 40 + roca / 2, g = 150 - roca / 4, b = 30 + roca / 3;
      base[k] = static_cast<int32_t>(0xFF000000u | (r << 16) | (g << 8) | b);
      intensidad[k] = static_cast<uint8_t>(170 + (x * 7 + y * 13) % 40);
      alturas[k] = static_cast<int16_t>(h * 10.0f + 50.0f);  // above 0: every tile is shaded
      esquinas[k] = {{Altura(x, y), Altura(x + 1, y), Altura(x, y + 1), Altura(x + 1, y + 1)}, h};
    }
  }
  intensidad[kElementos] = 200;
  Vector sol{2.0f, 1.0f, -3.0f};

  terreno->IniciarColores(intensidad.data(), 0, original.data(), colores.data(), base.data(), sombra.data(),
                          alturas.data(), kTamanio);
  terreno->CalcularNormales(reinterpret_cast<intptr_t>(normales.data()), reinterpret_cast<intptr_t>(esquinas.data()));
  terreno->SuavizarNormales(reinterpret_cast<intptr_t>(normales.data()));
  terreno->CalcularSombrasMapa(reinterpret_cast<intptr_t>(&sol), reinterpret_cast<intptr_t>(normales.data()));
  terreno->Recalcular(255, 230, 200);  // evening light
  terreno->SombrearMapa();

  // A few lights on top of the shaded map: a camp fire, a blue crystal, a square lamp, a torch.
  luces->Iniciar(8, colores.data(), kTamanio);
  luces->SetFraccionDia(128);
  struct Luz {
    uint8_t x, y, R, G, B, rango, brillo;
    int16_t tipo;
  };
  const Luz lista[] = {{12, 14, 255, 140, 40, 5, 200, 0}, {34, 10, 60, 120, 255, 4, 180, 1},
                       {24, 32, 255, 255, 180, 3, 160, 16}, {40, 38, 255, 90, 30, 2, 220, 0}};
  for (const Luz& l : lista) {
    int32_t id = 0;
    luces->Crear(l.x, l.y, l.R, l.G, l.B, l.rango, l.brillo, l.tipo, 0, 0, &id);
    if (id == 0) std::fprintf(stderr, "orvane3-ejemplo: no se pudo crear una luz\n");
  }
  luces->Actualizar();
  luces->Release();
  terreno->Release();

  // Colours are blue, green, red, alpha in memory; a picture pixel has red in the low byte.
  std::vector<uint32_t> pixeles(static_cast<size_t>(kElementos) * kEscala * kEscala);
  for (int y = 0; y < kTamanio * kEscala; ++y) {
    for (int x = 0; x < kTamanio * kEscala; ++x) {
      const auto c = static_cast<uint32_t>(colores[(y / kEscala) * kTamanio + x / kEscala]);
      pixeles[static_cast<size_t>(y) * kTamanio * kEscala + x] =
          0xFF000000u | (c & 0xFFu) << 16 | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
    }
  }
  try {
    platform::SavePng(*caption::MakePicture(kTamanio * kEscala, kTamanio * kEscala, std::move(pixeles)), salida);
  } catch (const std::exception& e) {
    return Fallo(e.what());
  }
  std::printf("%s\n", salida.c_str());
  return 0;
}
