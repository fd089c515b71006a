// One blocking HTTP(S) GET, shared by the update list fetch and the package downloads.
// Only http and https are spoken, also after a redirect, so that no list entry or redirect can make
// the updater read a local file or speak another protocol. Every transfer has an end however
// slowly its server sends (see TransferGuard).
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
  // Seconds the whole update list may take.
  int32_t ListTimeout = 60;
  // A package must arrive at MinSpeed bytes a second or more on average over every MinSpeedTime
  // seconds.
  int32_t MinSpeed = 1024;
  int32_t MinSpeedTime = 30;
  // Seconds one transfer may spend in all waiting for servers that answer busy (503, 429).
  int32_t BusyTimeout = 60;
};

// A failed transfer. what() is a short description in Spanish, e.g.
// "el servidor respondió con el estado HTTP 404".
class TransferError : public std::runtime_error {
 public:
  enum class Kind {
    kOther,
    kCut,           // the connection dropped before the whole body had come: worth another try
    kStatus,        // the server answered with a status other than 2xx (status())
    kWrongRange,    // a partial answer (206) that does not start at resume_from
    kNoConnection,  // no server was reached: its name not found, refused, or no answer in time
    kTimeout,       // the server stopped sending or sent too slowly (a guard ended the transfer)
  };
  explicit TransferError(const std::string& what, Kind kind = Kind::kOther, int32_t status = 0,
                         std::optional<int64_t> retry_after = std::nullopt)
      : std::runtime_error(what), kind_(kind), status_(status), retry_after_(retry_after) {}
  Kind kind() const noexcept { return kind_; }
  int32_t status() const noexcept { return status_; }
  // With kStatus: the seconds the server's Retry-After asked to wait, when it sent a readable one.
  std::optional<int64_t> retry_after() const noexcept { return retry_after_; }

 private:
  Kind kind_;
  int32_t status_;
  std::optional<int64_t> retry_after_;
};

// The final answer's status line and validators, as the server sent them.
struct ResponseHead {
  int32_t status = 0;
  std::string etag;           // quotes included; "" when none
  std::string last_modified;  // "" when none
  // Last-Modified is at least one second older than the answer's Date: a validator that a range
  // request may name (an ETag always may, unless it is weak).
  bool last_modified_is_strong = false;
};

struct TransferOptions {
  TransferTimeouts timeouts;
  // Largest body accepted; a larger one fails the transfer. 0: no limit.
  uint64_t max_bytes = 0;
  // Ask every cache on the way for a fresh copy (Cache-Control and Pragma: no-cache).
  bool no_cache = false;
  // The whole transfer ends after timeouts.ListTimeout seconds.
  bool deadline = false;
  // The transfer ends when it averages less than timeouts.MinSpeed over timeouts.MinSpeedTime.
  bool min_speed = false;
  // Ask only for the bytes from `resume_from` on (Range), and only while the representation still
  // has the validator `if_range` (If-Range; otherwise the server sends the whole body with 200).
  // REQUIRES: if_range is not empty when resume_from > 0.
  uint64_t resume_from = 0;
  std::string if_range;
  // Called once with the final answer's head, before its first body byte reaches the sink (or
  // before HttpGet returns, for an empty body). Only for a 2xx answer; 206 only when it starts at
  // resume_from. May throw to fail the transfer.
  std::function<void(const ResponseHead&)> on_head;
};

// Receives the body piece by piece. Returns false to abort the transfer (it then fails with
// `TransferError` carrying the sink's own description, see HttpGet).
using BodySink = std::function<bool(std::string_view piece)>;

// GETs `url`, following redirects, and feeds the body to `sink`.
// Returns normally only for a complete body with a 2xx status.
// Throws TransferError on any failure: no connection, time-outs and guards, a non-2xx status, a
// body cut short, a partial answer that does not start at resume_from, a body over
// options.max_bytes, a protocol other than http or https, or a sink that returned false (the
// description is then `sink_failure`).
void HttpGet(const std::string& url, const TransferOptions& options, const BodySink& sink,
             std::string_view sink_failure = "no se pudo guardar lo recibido");

// The description of a partial answer that does not start where it was asked to.
inline constexpr std::string_view kWrongRange = "el servidor envió una parte del archivo distinta de la pedida";

// The length in bytes that the server gives for the body of `url` (a HEAD request, following
// redirects as HttpGet does), or nothing when it gives none or the request fails: the answer is
// only for showing progress, never a reason to stop.
std::optional<uint64_t> HttpContentLength(const std::string& url, const TransferOptions& options);

}  // namespace platform
