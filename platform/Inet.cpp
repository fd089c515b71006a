#include "platform/Inet.h"

namespace platform {
namespace {

class CurlInet final : public Inet {
 public:
  explicit CurlInet(const TransferTimeouts& timeouts) {
    options_.timeouts = timeouts;
    // The list is a few hundred bytes: it comes whole within ListTimeout, or not at all.
    options_.deadline = true;
    // A proxy's old copy of the list or its signature would hide a release or fail its check.
    options_.no_cache = true;
  }

  void SetURL(std::string url) override { url_ = std::move(url); }

  std::string OpenURL() override { return OpenURLUpTo(kInetMaxBody); }

  std::string OpenURLUpTo(uint64_t max_bytes) override {
    TransferOptions options = options_;
    options.max_bytes = max_bytes;
    std::string body;
    HttpGet(url_, options, [&body](std::string_view piece) {
      body.append(piece);
      return true;
    });
    return body;
  }

 private:
  TransferOptions options_;
  std::string url_;
};

}  // namespace

std::unique_ptr<Inet> NewInet(const TransferTimeouts& timeouts) {
  return std::make_unique<CurlInet>(timeouts);
}

}  // namespace platform
