// Zip packages for benchmarks, written entry by entry with libarchive's writer: content about as
// compressible as the game's pictures and maps (about 2:1), never held in memory whole.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::bench {

// Bytes no layer can shortcut, about as compressible as the game's pictures (about 2:1).
inline std::string Content(size_t size, uint64_t seed) {
  std::string out(size, '\0');
  uint64_t x = seed * 0x9e3779b97f4a7c15ull + 1;
  for (char& c : out) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    c = static_cast<char>(x & 0x0f);
  }
  return out;
}

// Writes `zip` with `files` entries of `file_size` bytes each, entry i named `name(i)`.
inline void MakeZip(const std::filesystem::path& zip, int files, size_t file_size,
                    const std::function<std::string(int)>& name) {
  archive* w = archive_write_new();
  archive_write_set_format_zip(w);
  archive_write_set_options(w, "zip:compression-level=1");
  if (archive_write_open_filename(w, zip.c_str()) != ARCHIVE_OK) throw std::runtime_error("cannot write " + zip.string());
  std::vector<char> block(1 << 20);
  uint64_t x = 0x9e3779b97f4a7c15ull;
  for (int i = 0; i < files; ++i) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, name(i).c_str());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_size(e, static_cast<la_int64_t>(file_size));
    archive_write_header(w, e);
    for (size_t left = file_size; left > 0;) {
      const size_t n = std::min(left, block.size());
      for (size_t j = 0; j < n; ++j) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        block[j] = static_cast<char>(x & 0x0f);
      }
      archive_write_data(w, block.data(), n);
      left -= n;
    }
    archive_entry_free(e);
  }
  if (archive_write_close(w) != ARCHIVE_OK) throw std::runtime_error("cannot write " + zip.string());
  archive_write_free(w);
}

}  // namespace platform::bench
