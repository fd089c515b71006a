/*
 * Checks how URLs map to files below a folder, with two that must resolve and a table that must
 * throw; no file needs to exist.
 */
#include "updater/release/Publicacion.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace updater::release {
namespace {

TEST(ArchivoDeUrlTest, TheUrlsPathBelowTheFolderAndNowhereElse) {
  const std::filesystem::path c = "/srv/www";
  EXPECT_EQ(ArchivoDeUrl(c, "http://h:8080/paquetes/7.map"), c / "paquetes" / "7.map");
  EXPECT_EQ(ArchivoDeUrl(c, "https://cdn.example/a//b%20c.zip?v=2"), c / "a" / "b c.zip");
  // Covers other schemes, empty paths, dot segments both plain and escaped, escaped separators and
  // NUL, and broken escapes.
  for (const char* mala : {"ftp://h/a.zip", "http://h", "http://h/", "http://h/../etc/passwd", "http://h/a/%2e%2e/b",
                           "http://h/a/./b", "http://h/a%5c..%5cb", "http://h/..%2f..%2fetc/passwd", "http://h/a%00b",
                           "http://h/a%zzb", "http://h/a%2", "file:///etc/passwd"}) {
    EXPECT_THROW(ArchivoDeUrl(c, mala), std::runtime_error) << mala;
  }
}

}  // namespace
}  // namespace updater::release
