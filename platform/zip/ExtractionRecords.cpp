/*
 * Keeps length-prefixed records in a byte string that spills to a scratch file, and builds an
 * external merge sort on top. Spool positions run through the file first and then the bytes still
 * in memory, so a reader crosses from one to the other unnoticed. The sorter collects records in
 * an arena, writes each full arena to a spool as a sorted run, and finally merges the runs through
 * one reader apiece.
 */
#include "platform/zip/ExtractionRecords.h"

#include <algorithm>
#include <cstring>
#include <queue>

namespace platform {
namespace {

constexpr size_t kLength = 4;
constexpr size_t kRunsInMemory = 64 * 1024;
constexpr size_t kMergeBlock = 16 * 1024;

// Little-endian, so 300 becomes 2C 01 00 00. Only the low 32 bits are kept: a record must be
// shorter than 4 GiB.
void PutLength(std::string& out, size_t size) {
  const auto n = static_cast<uint32_t>(size);
  const char bytes[kLength] = {static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                               static_cast<char>(n >> 24)};
  out.append(bytes, kLength);
}

uint32_t GetLength(const char* p) {
  return static_cast<uint32_t>(static_cast<uint8_t>(p[0])) | static_cast<uint32_t>(static_cast<uint8_t>(p[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(p[2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(p[3])) << 24;
}

}  // namespace

RecordSpool::RecordSpool(ScratchMaker scratch, size_t memory) : scratch_(std::move(scratch)), limit_(memory) {}

void RecordSpool::Append(std::string_view record) {
  // Spilling happens only between records, so none straddles file and memory. A record larger than
  // the limit is still accepted, alone in memory.
  if (!memory_.empty() && memory_.size() + kLength + record.size() > limit_) {
    if (!file_) file_ = scratch_();
    file_->WriteAt(written_, std::as_bytes(std::span<const char>(memory_.data(), memory_.size())));
    written_ += memory_.size();
    memory_.clear();
  }
  PutLength(memory_, record.size());
  memory_.append(record);
}

// The buffer is no larger than the file part, so a spool held wholly in memory allocates none.
RecordSpool::Reader::Reader(const RecordSpool& spool, uint64_t from, uint64_t to, size_t block)
    : spool_(spool), at_(from), to_(to), block_(std::min<uint64_t>(block, spool.written_)) {}

void RecordSpool::Reader::Take(size_t count, std::string& out) {
  out.clear();
  while (count > 0) {
    if (at_ >= spool_.written_) {
      const size_t from = static_cast<size_t>(at_ - spool_.written_);
      out.append(spool_.memory_, from, count);
      at_ += count;
      return;
    }
    // Refilling starts at the current position, and longer records take several passes. With a
    // 7-byte block, a 20-byte record at position 0 is copied as 3 (left after its length), 7, 7
    // and 3 bytes.
    if (at_ < block_at_ || at_ >= block_at_ + block_filled_) {
      block_at_ = at_;
      block_filled_ = static_cast<size_t>(std::min<uint64_t>(block_.size(), spool_.written_ - at_));
      ReadExactlyAt(*spool_.file_, at_, std::span<std::byte>(block_.data(), block_filled_));
    }
    const size_t in_block = static_cast<size_t>(block_at_ + block_filled_ - at_);
    const size_t n = std::min(count, in_block);
    out.append(reinterpret_cast<const char*>(block_.data() + (at_ - block_at_)), n);
    at_ += n;
    count -= n;
  }
}

bool RecordSpool::Reader::Next(std::string& record) {
  if (at_ >= to_) return false;
  Take(kLength, record);
  const uint32_t size = GetLength(record.data());
  Take(size, record);
  return true;
}

SortedRecords::SortedRecords(Less less, ScratchMaker scratch, size_t memory)
    : less_(less), limit_(memory), runs_(std::move(scratch), kRunsInMemory) {}

void SortedRecords::Add(std::string_view record) {
  // Counts the offset and length prefix too. With a limit of 64, 10-byte records cost 18 each, so
  // the fourth (72) first writes out a run of three.
  if (!starts_.empty() && arena_.size() + (starts_.size() + 1) * sizeof(uint32_t) + kLength + record.size() > limit_) {
    WriteRun();
  }
  starts_.push_back(static_cast<uint32_t>(arena_.size()));
  PutLength(arena_, record.size());
  arena_.append(record);
}

std::string_view SortedRecords::InMemory(uint32_t start) const {
  return std::string_view(arena_).substr(start + kLength, GetLength(arena_.data() + start));
}

void SortedRecords::SortMemory() {
  // Only the offsets move; the stable sort keeps equal records in arrival order.
  std::stable_sort(starts_.begin(), starts_.end(),
                   [&](uint32_t a, uint32_t b) { return less_(InMemory(a), InMemory(b)); });
}

void SortedRecords::WriteRun() {
  SortMemory();
  const uint64_t begin = runs_.end();
  for (const uint32_t start : starts_) {
    runs_.Append(InMemory(start));
  }
  bounds_.emplace_back(begin, runs_.end());
  arena_.clear();
  arena_.shrink_to_fit();
  starts_.clear();
  starts_.shrink_to_fit();
}

void SortedRecords::Merge(const std::function<bool(std::string_view)>& each) {
  if (bounds_.empty()) {
    SortMemory();
    for (const uint32_t start : starts_) {
      if (!each(InMemory(start))) return;
    }
    return;
  }
  // Must precede the readers, since nothing may be appended to the spool while they are used.
  if (!starts_.empty()) WriteRun();
  std::vector<RecordSpool::Reader> readers;
  readers.reserve(bounds_.size());
  std::vector<std::string> heads(bounds_.size());  // each run's next record
  // The smallest head on top; of equal ones the earlier run's, so that equal records keep the order
  // they were added in.
  const auto later = [&](size_t a, size_t b) {
    // The queue puts its greatest element on top, so true here means that a comes out after b.
    if (less_(heads[a], heads[b])) return false;
    if (less_(heads[b], heads[a])) return true;
    return a > b;
  };
  std::priority_queue<size_t, std::vector<size_t>, decltype(later)> queue(later);
  for (size_t i = 0; i < bounds_.size(); ++i) {
    readers.emplace_back(runs_, bounds_[i].first, bounds_[i].second, kMergeBlock);
    if (readers[i].Next(heads[i])) queue.push(i);
  }
  while (!queue.empty()) {
    const size_t i = queue.top();
    // Popped before the head is overwritten, because the queue's ordering reads the heads. The
    // view given to the callback lasts only for that call.
    queue.pop();
    if (!each(heads[i])) return;
    if (readers[i].Next(heads[i])) queue.push(i);
  }
}

}  // namespace platform
