#include "platform/crypto/OverlappedSha256.h"

#include <cstring>

namespace platform {

OverlappedSha256::OverlappedSha256() : memory_(kBlocks * kBlockSize) {
  for (size_t i = 0; i < kBlocks; ++i) free_.push_back(i);
  worker_ = std::thread([this] { Work(); });
}

OverlappedSha256::~OverlappedSha256() {
  {
    std::lock_guard lock(mutex_);
    abandoned_ = true;
  }
  work_.notify_one();
  Stop();
}

void OverlappedSha256::Stop() {
  if (worker_.joinable()) worker_.join();
}

void OverlappedSha256::Update(std::string_view piece) {
  while (!piece.empty()) {
    if (filling_ == kBlocks) {
      std::unique_lock lock(mutex_);
      space_.wait(lock, [this] { return !free_.empty(); });
      filling_ = free_.front();
      free_.pop_front();
      filled_ = 0;
    }
    // The block being filled is the caller's alone: it is copied into without the lock.
    const size_t n = std::min(piece.size(), kBlockSize - filled_);
    std::memcpy(memory_.data() + filling_ * kBlockSize + filled_, piece.data(), n);
    filled_ += n;
    piece.remove_prefix(n);
    if (filled_ == kBlockSize) {
      std::unique_lock lock(mutex_);
      Submit(lock);
    }
  }
}

void OverlappedSha256::Submit(std::unique_lock<std::mutex>&) {
  lengths_[filling_] = filled_;
  full_.push_back(filling_);
  filling_ = kBlocks;
  filled_ = 0;
  // A worker woken for every block costs the feeding thread a wake-up each time: it is woken once
  // half the blocks wait, and then hashes all that it finds.
  if (full_.size() >= kWakeAt) work_.notify_one();
}

Sha256Digest OverlappedSha256::Final() {
  {
    std::unique_lock lock(mutex_);
    if (filling_ != kBlocks) Submit(lock);
    ending_ = true;
  }
  work_.notify_one();
  Stop();
  return hash_.Final();
}

void OverlappedSha256::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return abandoned_ || ending_ || !full_.empty(); });
    if (abandoned_ || full_.empty()) return;
    const size_t block = full_.front();
    full_.pop_front();
    lock.unlock();
    hash_.Update(std::string_view(memory_.data() + block * kBlockSize, lengths_[block]));
    lock.lock();
    free_.push_back(block);
    space_.notify_one();
  }
}

}  // namespace platform
