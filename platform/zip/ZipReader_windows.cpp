// The zip reader on our own container reading (ZipFile, on zlib): the Windows build's form.
#include <cerrno>
#include <optional>

#include "platform/os/FileAccess.h"
#include "platform/zip/ZipFile.h"
#include "platform/zip/ZipReader.h"

namespace platform {
namespace {

class ZlibZipReader final : public ZipReader {
 public:
  ZlibZipReader(std::unique_ptr<File> file, std::unique_ptr<ZipFile> zip) : file_(std::move(file)), zip_(std::move(zip)) {}

  ZipStep Next(ZipEntry& out) override {
    data_.reset();
    if (next_ == zip_->entries().size()) return ZipStep::End;
    const ZipFileEntry& entry = zip_->entries()[next_++];
    current_ = &entry;
    out.name = entry.name;
    out.kind = entry.kind;
    // Entries made where there are no permission bits get the usual ones.
    out.mode = entry.unix_mode != 0 ? (entry.unix_mode & 07777) : (entry.kind == ZipEntryKind::Folder ? 0755 : 0644);
    out.size = entry.size;
    out.encrypted = entry.encrypted;
    out.mtime = entry.mtime;
    return ZipStep::Ok;
  }

  ZipStep Read(std::span<const std::byte>& piece, uint64_t& offset) override {
    try {
      if (!data_) {
        data_.emplace(*zip_, *current_);
        offset_ = 0;
      }
      if (!data_->Next(piece)) return ZipStep::End;
      offset = offset_;
      offset_ += piece.size();
      return ZipStep::Ok;
    } catch (const std::exception& e) {
      problem_ = e.what();
      return ZipStep::Failed;
    }
  }

  std::string Problem() const override { return problem_; }

 private:
  std::unique_ptr<File> file_;
  std::unique_ptr<ZipFile> zip_;
  size_t next_ = 0;
  const ZipFileEntry* current_ = nullptr;
  std::optional<ZipFileData> data_;
  uint64_t offset_ = 0;
  std::string problem_;
};

}  // namespace

std::unique_ptr<ZipReader> OpenZipReader(const std::filesystem::path& zip, ZipReading, ZipOpenFailure& failure) {
  std::unique_ptr<File> file;
  try {
    file = RealFileAccess().Open(zip, OpenMode::kRead);
  } catch (const FileError& e) {
    failure = {e.code() == ENOENT ? ZipOpenFailure::Missing : ZipOpenFailure::CannotOpen, e.code(), {}};
    return nullptr;
  }
  try {
    auto directory = std::make_unique<ZipFile>(*file);
    return std::make_unique<ZlibZipReader>(std::move(file), std::move(directory));
  } catch (const ZipFileError& e) {
    failure = {ZipOpenFailure::Damaged, 0, e.what()};
  } catch (const FileError& e) {
    failure = {ZipOpenFailure::CannotOpen, e.code(), {}};
  }
  return nullptr;
}

}  // namespace platform
