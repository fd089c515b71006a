// SHA-256 of a stream that is computed on a worker thread while the caller goes on receiving and
// writing: on a machine with a second core the hash of a download costs no time of its own.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/crypto/Crypto.h"

namespace platform {

// The same digest as Sha256 of the same bytes. Update copies the piece into one of a few blocks of
// fixed size and returns at once while a block is free; the worker hashes the full blocks in
// order. Memory stays kBlocks * kBlockSize whatever the stream's length: a caller faster than the
// hash waits in Update for a free block. The worker runs from construction until Final or the
// destructor, which both join it (the destructor on any path: an exception, a cancelled stream).
// Not copyable; one thread feeds it.
class OverlappedSha256 {
 public:
  static constexpr size_t kBlocks = 4;
  static constexpr size_t kBlockSize = 256 * 1024;
  static constexpr size_t kWakeAt = kBlocks / 2;

  // Throws CryptoError when the hash cannot be started, std::system_error when the thread cannot.
  OverlappedSha256();
  ~OverlappedSha256();
  OverlappedSha256(const OverlappedSha256&) = delete;
  OverlappedSha256& operator=(const OverlappedSha256&) = delete;

  // REQUIRES: Final has not been called.
  void Update(std::string_view piece);
  // The digest of everything fed so far, once the worker has hashed it. REQUIRES: called once.
  Sha256Digest Final();

 private:
  void Work();
  // Hands the block being filled to the worker. REQUIRES: mutex_ held by `lock`.
  void Submit(std::unique_lock<std::mutex>& lock);
  void Stop();

  Sha256 hash_;  // written by the worker alone until it is joined
  std::vector<char> memory_;
  std::mutex mutex_;
  std::condition_variable work_;     // the worker waits here for full blocks
  std::condition_variable space_;    // Update waits here for a free block
  std::deque<size_t> free_;          // blocks that may be filled
  std::deque<size_t> full_;          // blocks the worker has still to hash, in order
  size_t lengths_[kBlocks] = {};     // the bytes of each full block
  size_t filling_ = kBlocks;         // the block Update writes into (kBlocks: none yet)
  size_t filled_ = 0;                // its bytes so far
  bool ending_ = false;              // nothing more comes: hash what is queued, then end
  bool abandoned_ = false;           // end without hashing what is queued
  std::thread worker_;
};

}  // namespace platform
