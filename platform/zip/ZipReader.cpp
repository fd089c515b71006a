// The zip reader on our own container reading (ZipFile, on zlib), the same on every platform.
#include "platform/zip/ZipReader.h"

#include <cerrno>
#include <optional>

#include "platform/os/FileAccess.h"
#include "platform/zip/ZipFile.h"

namespace platform {
namespace {

// Walks the directory with entries_ and the current entry's data with data_, turning exceptions
// into ZipStep::Failed. Members are destroyed in reverse order, so both go before the zip_ they
// were built on, and zip_ before file_.
class ZlibZipReader final : public ZipReader {
 public:
  ZlibZipReader(std::unique_ptr<File> file, std::unique_ptr<ZipFile> zip)
      : file_(std::move(file)), zip_(std::move(zip)) {
    Rewind();
  }

  ZipStep Next(ZipEntry& out) override {
    // Drops the previous entry's data first, so the next Read() starts on the new entry instead of
    // continuing the old one.
    data_.reset();
    try {
      if (!entries_->Next(current_)) return ZipStep::End;
    } catch (const std::exception& e) {
      problem_ = e.what();
      return ZipStep::Failed;
    }
    out.name = current_.name;
    out.kind = current_.kind;
    // Entries made where there are no permission bits get the usual ones.
    out.mode = current_.unix_mode != 0 ? (current_.unix_mode & 07777)
                                       : (current_.kind == ZipEntryKind::Folder ? 0755 : 0644);
    out.size = current_.size;
    out.encrypted = current_.encrypted;
    out.mtime = current_.mtime;
    return ZipStep::Ok;
  }

  ZipStep Read(std::span<const std::byte>& piece, uint64_t& offset) override {
    try {
      // The data is opened at the first Read(), so entries that are only listed cost no data
      // access. Being inside the try, a failure to open it also becomes Failed.
      if (!data_) {
        data_.emplace(*zip_, current_);
        offset_ = 0;
      }
      if (!data_->Next(piece)) return ZipStep::End;
      // The offset is the sum of the pieces before: after pieces of 1000 and 500 bytes, the third
      // is at 1500.
      offset = offset_;
      offset_ += piece.size();
      return ZipStep::Ok;
    } catch (const std::exception& e) {
      problem_ = e.what();
      return ZipStep::Failed;
    }
  }

  // Also called by the constructor, since Next() needs entries_ to hold a value. The text of an
  // earlier failure is kept.
  void Rewind() override {
    data_.reset();
    entries_.emplace(*zip_);
  }

  std::string Problem() const override { return problem_; }

 private:
  std::unique_ptr<File> file_;
  std::unique_ptr<ZipFile> zip_;
  std::optional<ZipFileEntries> entries_;
  ZipFileEntry current_;
  std::optional<ZipFileData> data_;
  uint64_t offset_ = 0;
  std::string problem_;
};

}  // namespace

std::unique_ptr<ZipReader> OpenZipReader(const std::filesystem::path& zip, ZipOpenFailure& failure) {
  if (!MayOpenPackage(zip, failure)) return nullptr;
  std::unique_ptr<File> file;
  try {
    file = RealFileAccess().Open(zip, OpenMode::kRead);
  } catch (const FileError& e) {
    failure = {e.code() == ENOENT ? ZipOpenFailure::Missing : ZipOpenFailure::CannotOpen, e.code(), {}};
    return nullptr;
  }
  try {
    // Takes *file before the pointer is moved below. The move hands over ownership only; the File
    // object keeps its address.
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
