// Picture files for the control: loading any format SDL2_image reads, saving PNG.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>

#include "platform/ui/StdPicture.h"

namespace platform {

// Loads the picture file at `path` (BMP, PNG, JPEG, ICO...). Throws std::runtime_error with a
// Spanish description when the file cannot be read or decoded.
caption::PicturePtr LoadPicture(const std::filesystem::path& path);
// The same for a picture file held in memory; `name` names it in the description.
caption::PicturePtr LoadPicture(std::span<const std::byte> bytes, const std::string& name);

// Writes `picture` as a PNG file at `path`. Throws std::runtime_error with a Spanish description
// on failure.
void SavePng(const caption::StdPicture& picture, const std::filesystem::path& path);

}  // namespace platform
