// Zip files made by tests with libarchive's writer, entry by entry.
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace platform::testzip {

// One entry of a zip made by a test. Devices cannot be written by the library's zip
// writer: they are written as empty files and their stored Unix type patched afterwards.
struct Item {
  std::string name;
  char kind = 'f';  // f file, d folder, l symbolic link, c character device, b block device
  std::string data;  // a file's content, or a link's target
  mode_t mode = 0644;
  bool utf8 = true;  // flag the name as UTF-8, else store its bytes as they are
};

inline void PatchStoredType(const std::filesystem::path& zip, const std::string& name, uint32_t mode) {
  std::string bytes;
  {
    std::ifstream in(zip, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  auto u16 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
  };
  bool patched = false;
  for (size_t at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 4)) {
    const uint32_t name_length = u16(at + 28);
    if (bytes.compare(at + 46, name_length, name) != 0) continue;
    for (int i = 0; i < 4; ++i) bytes[at + 38 + i] = static_cast<char>((mode << 16) >> (8 * i));
    patched = true;
  }
  ASSERT_TRUE(patched) << name;
  std::ofstream(zip, std::ios::binary | std::ios::trunc) << bytes;
}

inline void WriteZip(const std::filesystem::path& zip, const std::vector<Item>& items) {
  // The writer flags a name as UTF-8 only in a UTF-8 character type.
  locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  ASSERT_NE(utf8, locale_t{});
  locale_t plain = newlocale(LC_CTYPE_MASK, "C", locale_t{});
  locale_t previous = uselocale(plain);
  archive* w = archive_write_new();
  ASSERT_EQ(archive_write_set_format_zip(w), ARCHIVE_OK);
  ASSERT_EQ(archive_write_open_filename(w, zip.c_str()), ARCHIVE_OK);
  for (const Item& item : items) {
    uselocale(item.utf8 ? utf8 : plain);
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, item.name.c_str());
    archive_entry_set_perm(e, item.mode);
    archive_entry_set_mtime(e, 1'600'000'000, 0);
    switch (item.kind) {
      case 'd': archive_entry_set_filetype(e, AE_IFDIR); break;
      case 'l':
        archive_entry_set_filetype(e, AE_IFLNK);
        archive_entry_set_symlink(e, item.data.c_str());
        break;
      default:
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_size(e, static_cast<la_int64_t>(item.data.size()));
    }
    EXPECT_EQ(archive_write_header(w, e), ARCHIVE_OK) << archive_error_string(w);
    if (item.kind == 'f') {
      EXPECT_EQ(archive_write_data(w, item.data.data(), item.data.size()),
                static_cast<la_ssize_t>(item.data.size()));
    }
    archive_entry_free(e);
  }
  EXPECT_EQ(archive_write_close(w), ARCHIVE_OK);
  archive_write_free(w);
  uselocale(previous);
  freelocale(utf8);
  freelocale(plain);
  for (const Item& item : items) {
    if (item.kind == 'c') PatchStoredType(zip, item.name, S_IFCHR | 0644);
    if (item.kind == 'b') PatchStoredType(zip, item.name, S_IFBLK | 0644);
  }
}

}  // namespace platform::testzip
