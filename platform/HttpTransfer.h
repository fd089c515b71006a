// One blocking HTTP(S) GET on libcurl, shared by the update list fetch and the package downloads.
// Only http and https are spoken, also after a redirect, so that no list entry or redirect can make
// the updater read a local file or speak another protocol.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

struct TransferTimeouts {
  // Seconds to wait for the connection (name resolution included).
  int32_t ConnectTimeout = 10;
  // Seconds the transfer may deliver nothing before it is given up.
  int32_t StallTimeout = 15;
};

// A failed transfer. what() is a short description in Spanish, e.g.
// "el servidor respondió con el estado HTTP 404".
class TransferError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TransferOptions {
  TransferTimeouts timeouts;
  // Largest body accepted; a larger one fails the transfer. 0: no limit.
  uint64_t max_bytes = 0;
  // Ask every cache on the way for a fresh copy (Cache-Control and Pragma: no-cache).
  bool no_cache = false;
};

// Receives the body piece by piece. Returns false to abort the transfer (it then fails with
// `TransferError` carrying the sink's own description, see HttpGet).
using BodySink = std::function<bool(std::string_view piece)>;

// GETs `url`, following redirects, and feeds the body to `sink`.
// Returns normally only for a complete body with a 2xx status.
// Throws TransferError on any failure: no connection, time-outs, a non-2xx status, a body cut
// short, a body over options.max_bytes, a protocol other than http or https, or a sink that
// returned false (the description is then `sink_failure`).
void HttpGet(const std::string& url, const TransferOptions& options, const BodySink& sink,
             std::string_view sink_failure = "no se pudo guardar lo recibido");

// The length in bytes that the server gives for the body of `url` (a HEAD request, following
// redirects as HttpGet does), or nothing when it gives none or the request fails: the answer is
// only for showing progress, never a reason to stop.
std::optional<uint64_t> HttpContentLength(const std::string& url, const TransferOptions& options);

}  // namespace platform
