// The Internet Transfer control of the updater's window: set a URL, then open it and get the
// whole body back as text. Tests replace it with a scripted one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/net/HttpTransfer.h"
#include "platform/net/Servidores.h"

namespace platform {

class Inet {
 public:
  virtual ~Inet() = default;

  // Sets the URL that the next OpenURL opens.
  virtual void SetURL(std::string url) = 0;

  // Opens the URL set last and returns the whole body, byte for byte (not re-encoded).
  // Throws TransferError on any failure (see HttpGet), among them a non-2xx answer.
  virtual std::string OpenURL() = 0;

  // The same with a body of at most `max_bytes` instead of kInetMaxBody (a scripted control, which
  // serves whole bodies, needs no form of its own).
  virtual std::string OpenURLUpTo(uint64_t max_bytes) {
    (void)max_bytes;
    return OpenURL();
  }
};

// The largest body OpenURL accepts: the update list is a few hundred bytes.
inline constexpr uint64_t kInetMaxBody = 1024 * 1024;

// The real control: HTTP(S) with the given time-outs, the whole transfer within ListTimeout, a
// body of at most kInetMaxBody, and every cache on the way asked for a fresh copy (no-cache); each
// transfer through `servidores` (which must outlive the control) when given, else with the default
// patience for a busy server.
std::unique_ptr<Inet> NewInet(const TransferTimeouts& timeouts, Servidores* servidores = nullptr);

}  // namespace platform
