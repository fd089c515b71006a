// Helpers for the archive tests: archives written out field by field, and whole files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

namespace updater::prueba {

// Low byte first, whatever the machine's own order: 258 gives 02 01. Going through unsigned makes
// -1 give FF FF.
inline std::string Le16(int16_t v) {
  const auto u = static_cast<uint16_t>(v);
  return {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
}

inline std::string Le32(int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>((u >> (8 * i)) & 0xFF);
  return s;
}

// Six bytes without padding, which writing a struct would not guarantee: (0, 7) gives 00 00 07 00
// 00 00.
inline std::string BytesCabecera(int16_t numArchivos, int32_t posIndice) {
  return Le16(numArchivos) + Le32(posIndice);
}

// Index entries, each {Posicion, Longitud}.
inline std::string BytesIndice(std::initializer_list<std::pair<int32_t, int32_t>> entradas) {
  std::string s;
  for (const auto& [posicion, longitud] : entradas) s += Le32(posicion) + Le32(longitud);
  return s;
}

// A file that cannot be opened reads as an empty string, just like an empty file.
inline std::string Leer(const std::filesystem::path& ruta) {
  std::ifstream in(ruta, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces earlier contents. Binary mode keeps "\r\n" as given, and the temporary stream closes at
// the end of the statement, so the file can be read straight away.
inline void Escribir(const std::filesystem::path& ruta, const std::string& bytes) {
  std::filesystem::create_directories(ruta.parent_path());
  std::ofstream(ruta, std::ios::binary) << bytes;
}

}  // namespace updater::prueba
