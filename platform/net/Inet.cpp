#include "platform/net/Inet.h"

#include <optional>

namespace platform {
namespace {

class CurlInet final : public Inet {
 public:
  CurlInet(const TransferTimeouts& timeouts, Servidores* servidores) : servidores_(servidores) {
    if (servidores_ == nullptr) {
      Paciencia paciencia;
      paciencia.BusyTimeout = timeouts.BusyTimeout;
      servidores_ = &propios_.emplace("", paciencia);
    }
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
    servidores_->Transferir(url_, [&](const std::string& direccion) {
      body.clear();
      HttpGet(direccion, options, [&body](std::string_view piece) {
        body.append(piece);
        return true;
      });
    });
    return body;
  }

 private:
  std::optional<Servidores> propios_;
  Servidores* servidores_;
  TransferOptions options_;
  std::string url_;
};

}  // namespace

std::unique_ptr<Inet> NewInet(const TransferTimeouts& timeouts, Servidores* servidores) {
  return std::make_unique<CurlInet>(timeouts, servidores);
}

}  // namespace platform
