// The entry point of the zip reading module (UpdaterZip.so), as the program looks it up by name.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>

#include "platform/zip/ZipReader.h"

// Opens `zip` for reading with blocks of `block` bytes into *out. Returns false with *failure
// filled (Damaged, CannotOpen) when it cannot. REQUIRES: `zip` names a regular file.
extern "C" bool Valdoria_AbrirLectorZip(const std::filesystem::path* zip, size_t block,
                                        std::unique_ptr<platform::ZipReader>* out,
                                        platform::ZipOpenFailure* failure);
using AbrirLectorZip = decltype(&Valdoria_AbrirLectorZip);
inline constexpr const char* kAbrirLectorZip = "Valdoria_AbrirLectorZip";
