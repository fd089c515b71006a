// What an extraction keeps for each entry of a package until its last step: held in memory up to
// a fixed amount, beyond it in a scratch file (OpenScratchFile), so that the memory an extraction
// uses does not grow with the number of entries. Records are byte strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/FileAccess.h"

namespace platform {

// Makes the scratch file the first time memory is full. Throws FileError.
using ScratchMaker = std::function<std::unique_ptr<File>()>;

// Records appended one after another, read back in the same order as often as needed. Not
// copyable. Every method throws FileError when the scratch file fails.
class RecordSpool {
 public:
  // Holds up to `memory` bytes of records in memory before it writes them out.
  RecordSpool(ScratchMaker scratch, size_t memory);
  RecordSpool(const RecordSpool&) = delete;
  RecordSpool& operator=(const RecordSpool&) = delete;

  void Append(std::string_view record);

  // The position after the last record appended (0 for none).
  uint64_t end() const noexcept { return written_ + memory_.size(); }

  // Reads the records from position `from` to `to` (positions end() gave), `block` bytes of the
  // scratch file at a time. REQUIRES: nothing is appended while a reader is used.
  class Reader {
   public:
    Reader(const RecordSpool& spool, uint64_t from, uint64_t to, size_t block = 64 * 1024);
    explicit Reader(const RecordSpool& spool) : Reader(spool, 0, spool.end()) {}

    // The next record into `record`: true, or false after the last.
    bool Next(std::string& record);

   private:
    void Take(size_t count, std::string& out);

    const RecordSpool& spool_;
    uint64_t at_, to_;
    std::vector<std::byte> block_;
    uint64_t block_at_ = 0;
    size_t block_filled_ = 0;
  };

 private:
  ScratchMaker scratch_;
  size_t limit_;
  std::unique_ptr<File> file_;
  uint64_t written_ = 0;  // bytes in the scratch file
  std::string memory_;    // the bytes after them
};

// Records sorted by `less`, in sorted runs of at most `memory` bytes, merged when read. Not
// copyable. Every method throws FileError when the scratch file fails.
class SortedRecords {
 public:
  using Less = bool (*)(std::string_view, std::string_view);
  SortedRecords(Less less, ScratchMaker scratch, size_t memory);
  SortedRecords(const SortedRecords&) = delete;
  SortedRecords& operator=(const SortedRecords&) = delete;

  void Add(std::string_view record);

  // Hands every record added to `each`, in order, until `each` returns false.
  // REQUIRES: called once, after the last Add.
  void Merge(const std::function<bool(std::string_view)>& each);

 private:
  // The record held in memory at `start` of arena_.
  std::string_view InMemory(uint32_t start) const;
  void SortMemory();
  void WriteRun();

  Less less_;
  size_t limit_;
  std::string arena_;            // the records in memory, each after its length
  std::vector<uint32_t> starts_;  // where each begins in arena_
  RecordSpool runs_;
  std::vector<std::pair<uint64_t, uint64_t>> bounds_;  // each run's place in runs_
};

}  // namespace platform
