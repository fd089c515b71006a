// The zip reader on libarchive's seekable zip reader, in a module of its own (UpdaterZip.so)
// that the program loads only when it installs a zip: a run without one loads no library of the
// zip reading.
#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include <cerrno>

#include "platform/zip/ZipReaderModule.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Zip names flagged as UTF-8 are converted by the library to the thread's character set, which
// fails for every non-ASCII name in the "C" locale. A UTF-8 character type for this thread only
// makes that conversion the identity, so names reach the disk byte for byte.
class Utf8NamesOnThisThread {
 public:
  Utf8NamesOnThisThread() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{})) {
    if (locale_ != locale_t{}) previous_ = uselocale(locale_);
  }
  ~Utf8NamesOnThisThread() {
    if (locale_ == locale_t{}) return;
    uselocale(previous_);
    freelocale(locale_);
  }
  Utf8NamesOnThisThread(const Utf8NamesOnThisThread&) = delete;
  Utf8NamesOnThisThread& operator=(const Utf8NamesOnThisThread&) = delete;

 private:
  locale_t locale_;
  locale_t previous_{};
};

class LibarchiveZipReader final : public ZipReader {
 public:
  LibarchiveZipReader() : archive_(archive_read_new()) {}
  ~LibarchiveZipReader() override {
    if (archive_ != nullptr) archive_read_free(archive_);
  }

  bool Open(const fs::path& zip, size_t block, ZipOpenFailure& failure) {
    if (archive_ == nullptr) {
      failure = {ZipOpenFailure::CannotOpen, ENOMEM, {}};
      return false;
    }
    // The central directory, not the local headers, is what every zip tool lists: read by it.
    archive_read_support_format_zip_seekable(archive_);
    if (archive_read_open_filename(archive_, zip.c_str(), block) != ARCHIVE_OK) {
      failure = {ZipOpenFailure::Damaged, 0, Problem()};
      return false;
    }
    return true;
  }

  ZipStep Next(ZipEntry& out) override {
    archive_entry* entry = nullptr;
    const int rc = archive_read_next_header(archive_, &entry);
    if (rc == ARCHIVE_EOF) return ZipStep::End;
    const char* name = rc == ARCHIVE_OK ? archive_entry_pathname(entry) : nullptr;
    if (name == nullptr) return ZipStep::Failed;
    out.name = name;
    if (archive_entry_hardlink(entry) != nullptr) {
      out.kind = ZipEntryKind::HardLink;
    } else {
      switch (archive_entry_filetype(entry)) {
        case AE_IFREG: out.kind = ZipEntryKind::File; break;
        case AE_IFDIR: out.kind = ZipEntryKind::Folder; break;
        case AE_IFLNK: out.kind = ZipEntryKind::SymbolicLink; break;
        default: out.kind = ZipEntryKind::Special;
      }
    }
    out.mode = static_cast<uint32_t>(archive_entry_perm(entry)) & 07777;
    out.size = archive_entry_size_is_set(entry) ? static_cast<uint64_t>(archive_entry_size(entry)) : 0;
    out.encrypted = archive_entry_is_encrypted(entry) != 0;
    out.mtime.reset();
    if (archive_entry_mtime_is_set(entry)) out.mtime = archive_entry_mtime(entry);
    return ZipStep::Ok;
  }

  ZipStep Read(std::span<const std::byte>& piece, uint64_t& offset) override {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t at = 0;
    const int rc = archive_read_data_block(archive_, &block, &size, &at);
    if (rc == ARCHIVE_EOF) return ZipStep::End;
    if (rc != ARCHIVE_OK || at < 0) return ZipStep::Failed;
    piece = {static_cast<const std::byte*>(block), size};
    offset = static_cast<uint64_t>(at);
    return ZipStep::Ok;
  }

  std::string Problem() const override {
    const char* detail = archive_ != nullptr ? archive_error_string(archive_) : nullptr;
    return detail != nullptr ? detail : "";
  }

 private:
  Utf8NamesOnThisThread utf8_names_;
  archive* archive_;
};

}  // namespace
}  // namespace platform

extern "C" __attribute__((visibility("default"))) bool Valdoria_AbrirLectorZip(
    const std::filesystem::path* zip, size_t block, std::unique_ptr<platform::ZipReader>* out,
    platform::ZipOpenFailure* failure) {
  auto reader = std::make_unique<platform::LibarchiveZipReader>();
  if (!reader->Open(*zip, block, *failure)) return false;
  *out = std::move(reader);
  return true;
}
