/*
 * Loads and saves pictures through SDL2_image. Both loaders hand their decoded surface to
 * ToPicture, which converts it to RGBA32 and copies it into a picture that owns its pixels. Saving
 * goes the other way without a copy, wrapping the picture's pixels in a temporary surface.
 */
#include "platform/ui/PictureFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <memory>
#include <stdexcept>

namespace platform {
namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A pixel 0xAABBGGRR in memory on a little-endian machine is R, G, B, A: SDL's RGBA32.
static_assert(SDL_BYTEORDER == SDL_LIL_ENDIAN, "pixels are laid out for little-endian machines");

// Converts a loaded picture to the control's pixels; `name` names it in error descriptions.
caption::PicturePtr ToPicture(SurfacePtr loaded, const std::string& name) {
  // The loaders pass a failed decode on as null, so it is reported here for both.
  if (!loaded) {
    throw std::runtime_error("No se pudo leer la imagen \"" + name + "\": " + IMG_GetError());
  }
  SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba) {
    throw std::runtime_error("No se pudo convertir la imagen \"" + name + "\": " + SDL_GetError());
  }
  const int w = rgba->w;
  const int h = rgba->h;
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  // SDL requires the lock before `pixels` is read on surfaces that need it.
  if (SDL_LockSurface(rgba.get()) != 0) {
    throw std::runtime_error("No se pudo acceder a la imagen \"" + name + "\".");
  }
  // Copied row by row because SDL may pad its rows: pitch can exceed w * 4, while the picture's
  // rows are contiguous.
  for (int y = 0; y < h; ++y) {
    std::memcpy(&pixels[static_cast<size_t>(y) * static_cast<size_t>(w)],
                static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch,
                static_cast<size_t>(w) * 4);
  }
  SDL_UnlockSurface(rgba.get());
  return caption::MakePicture(w, h, std::move(pixels));
}

}  // namespace

caption::PicturePtr LoadPicture(const std::filesystem::path& path) {
  return ToPicture(SurfacePtr(IMG_Load(path.c_str())), path.string());
}

caption::PicturePtr LoadPicture(std::span<const std::byte> bytes, const std::string& name) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // The 1 makes IMG_Load_RW close `rw`, even when decoding fails. The bytes need to live only
  // until this returns.
  return ToPicture(SurfacePtr(rw == nullptr ? nullptr : IMG_Load_RW(rw, 1)), name);
}

void SavePng(const caption::StdPicture& picture, const std::filesystem::path& path) {
  if (picture.Width <= 0 || picture.Height <= 0) {
    throw std::runtime_error("No se puede guardar una imagen vacía en \"" + path.string() + "\".");
  }
  // SDL only reads the pixels here; the cast drops const for its interface.
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(picture.Pixels.data()), picture.Width, picture.Height, 32,
      picture.Width * 4, SDL_PIXELFORMAT_RGBA32));
  // The surface borrows the picture's pixels, and freeing it leaves them alone; `picture` must
  // stay unchanged until the file is written.
  if (!surface || IMG_SavePNG(surface.get(), path.c_str()) != 0) {
    throw std::runtime_error("No se pudo guardar la imagen \"" + path.string() +
                             "\": " + SDL_GetError());
  }
}

}  // namespace platform
