/*
 * Runs each HTTP request as one blocking libcurl transfer on the calling thread. HttpGet puts a
 * Receiver on its stack and hands it to three callbacks: Header collects the answer's headers,
 * Write passes the body to the sink, and Progress asks the guards whether to go on. A callback can
 * stop libcurl only through its return value, so it first records the reason in the Receiver;
 * after the transfer HttpGet turns that record, or libcurl's own code, into an exception.
 * HttpContentLength needs no callbacks and reports failure as nullopt.
 */
#include "platform/net/HttpTransfer.h"

#include <curl/curl.h>

#include <ctime>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/net/HttpTransferCommon.h"

namespace platform {
namespace {

struct CurlDeleter {
  void operator()(CURL* c) const noexcept { curl_easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const noexcept { curl_slist_free_all(l); }
};

// Every request calls this before it creates a handle. call_once makes simultaneous first requests
// wait for the one initialization.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Shared by the callbacks of a single transfer. It keeps plain pointers to the sink, the options
// and the handle, so all three must outlive curl_easy_perform. The guards' clock starts when it is
// built.
struct Receiver {
  Receiver(const BodySink* s, const TransferOptions* o, CURL* c)
      : sink(s), options(o), curl(c), guard(LimitsOf(*o), TransferGuard::Clock::now()) {}
  const BodySink* sink;
  const TransferOptions* options;
  CURL* curl;
  TransferGuard guard;
  uint64_t received = 0;
  uint64_t header_bytes = 0;
  bool too_large = false;
  bool sink_failed = false;
  bool bad_status = false;
  bool wrong_range = false;
  bool head_given = false;
  std::optional<std::string> guard_ended;  // the guard that ended the transfer
  std::exception_ptr sink_error;
  // The headers of the answer being received (a redirect's are dropped at the next status line).
  ResponseHead head;
  std::string date;
  std::string retry_after;
  std::optional<uint64_t> range_start;
};

// libcurl hands over one complete header line at a time, without a terminating zero, hence the
// view with an explicit length. Returning anything but `n` would abort the transfer.
size_t Header(char* data, size_t size, size_t count, void* user) {
  auto* r = static_cast<Receiver*>(user);
  const size_t n = size * count;
  r->header_bytes += n;
  const std::string_view line(data, n);
  // A status line begins a new answer. Without this reset, an ETag or Retry-After sent with a
  // redirect would be taken for the final answer's.
  if (line.starts_with("HTTP/")) {
    r->head = {};
    r->date.clear();
    r->retry_after.clear();
    r->range_start.reset();
  } else if (auto v = HeaderValue(line, "ETag")) {
    r->head.etag = *v;
  } else if (auto v2 = HeaderValue(line, "Last-Modified")) {
    r->head.last_modified = *v2;
  } else if (auto v3 = HeaderValue(line, "Date")) {
    r->date = *v3;
  } else if (auto v4 = HeaderValue(line, "Content-Range")) {
    r->range_start = ContentRangeStart(*v4);
  } else if (auto v5 = HeaderValue(line, "Retry-After")) {
    r->retry_after = *v5;
  }
  return n;
}

// Gives the head to its receiver once. False when the answer is not the part that was asked for.
bool GiveHead(Receiver& r, long status) {
  if (r.head_given) return true;
  r.head_given = true;
  // A missing or unreadable Content-Range is nullopt, which differs from every offset, so such a
  // 206 is refused as well. A 200 passes even when a part was asked for: with If-Range, that is
  // how a server sends the whole file once it has changed.
  if (status == 206 && r.range_start != r.options->resume_from) {
    r.wrong_range = true;
    return false;
  }
  r.head.status = static_cast<int32_t>(status);
  if (!r.head.last_modified.empty() && !r.date.empty()) {
    const time_t modified = curl_getdate(r.head.last_modified.c_str(), nullptr);
    const time_t date = curl_getdate(r.date.c_str(), nullptr);
    // A file modified in the same second as the answer could change again without a new date, so
    // Last-Modified counts as strong only when Date is at least one second later. curl_getdate
    // gives -1 for a date it cannot read.
    r.head.last_modified_is_strong = modified != -1 && date != -1 && date - modified >= 1;
  }
  if (r.options->on_head) r.options->on_head(r.head);
  return true;
}

// Returning fewer bytes than were given makes libcurl stop with a write error. Each `return 0`
// therefore sets a field of the Receiver first, or that generic error would be all that HttpGet
// sees.
size_t Write(char* data, size_t size, size_t count, void* user) {
  auto* r = static_cast<Receiver*>(user);
  size_t n = size * count;
  // Nothing of an error page reaches the sink.
  long status = 0;
  curl_easy_getinfo(r->curl, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) {
    r->bad_status = true;
    return 0;
  }
  r->received += n;
  // Counted before the sink is called, so the piece that crosses the limit is never delivered. A
  // max_bytes of 0 means no limit.
  if (r->options->max_bytes != 0 && r->received > r->options->max_bytes) {
    r->too_large = true;
    return 0;
  }
  // Nothing may be thrown through the library's C frames: a sink that throws fails the transfer.
  try {
    // The head goes out before the first piece, so on_head can prepare for the body. It runs
    // inside the `try`, and what it throws is kept in sink_error too.
    if (!GiveHead(*r, status)) return 0;
    if (!(*r->sink)(std::string_view(data, n))) {
      r->sink_failed = true;
      return 0;
    }
  } catch (...) {
    r->sink_error = std::current_exception();
    return 0;
  }
  return n;
}

// libcurl calls this about once a second even when nothing arrives, which is how a silent server
// is noticed. Header bytes count as progress too, and a nonzero return aborts the transfer.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* r = static_cast<Receiver*>(user);
  r->guard_ended = r->guard.Check(r->header_bytes + r->received, TransferGuard::Clock::now());
  return r->guard_ended ? 1 : 0;
}

// Only exact multiples are shortened: 10485760 gives "10 MiB", 10485761 stays "10485761 bytes".
std::string MiB(uint64_t bytes) {
  if (bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// The Receiver's reasons are tested before `code`, because a stop made by our own callbacks
// reaches libcurl only as a write error or an abort.
TransferError Describe(CURLcode code, CURL* curl, const Receiver& r, const TransferOptions& o,
                       const char* detail) {
  using Kind = TransferError::Kind;
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  // An error page with a body sets bad_status in Write. One without a body never gets there and
  // ends with CURLE_OK, so the status itself is tested too.
  if (r.bad_status || (code == CURLE_OK && (status < 200 || status > 299))) {
    return TransferError("el servidor respondió con el estado HTTP " + std::to_string(status), Kind::kStatus,
                         static_cast<int32_t>(status),
                         RetryAfterSeconds(r.retry_after, r.date, static_cast<int64_t>(std::time(nullptr))));
  }
  // CURLE_FILESIZE_EXCEEDED is libcurl refusing an announced length; too_large is our own count of
  // what arrived.
  if (r.too_large || code == CURLE_FILESIZE_EXCEEDED) {
    return TransferError("la respuesta supera el tamaño máximo de " + MiB(o.max_bytes));
  }
  if (r.wrong_range) return TransferError(std::string(kWrongRange), Kind::kWrongRange);
  if (r.guard_ended) return TransferError(*r.guard_ended, Kind::kTimeout);
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return TransferError("no se encontró el servidor", Kind::kNoConnection);
    case CURLE_COULDNT_CONNECT:
      return TransferError("no se pudo conectar con el servidor", Kind::kNoConnection);
    case CURLE_OPERATION_TIMEDOUT:
      // The only time-out left to the library is the connection's.
      return TransferError("no se pudo conectar con el servidor en " + std::to_string(o.timeouts.ConnectTimeout) +
                           " segundos", Kind::kNoConnection);
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2_STREAM:
      return TransferError("la conexión se cortó antes de recibir la respuesta completa", Kind::kCut);
    case CURLE_UNSUPPORTED_PROTOCOL:
      return TransferError("la dirección usa un protocolo no permitido (solo http y https)");
    case CURLE_URL_MALFORMAT:
      return TransferError("la dirección no es válida");
    case CURLE_TOO_MANY_REDIRECTS:
      return TransferError("demasiadas redirecciones");
    case CURLE_PEER_FAILED_VERIFICATION:
      return TransferError("el certificado del servidor no es válido");
    default:
      break;
  }
  std::string text = "error de transferencia: ";
  // The error buffer often names the cause more exactly than the code's general text, but it may
  // be empty.
  text += (detail != nullptr && detail[0] != '\0') ? detail : curl_easy_strerror(code);
  return TransferError(text);
}

// The URL, the protocols allowed, redirects and the connection's time-out of every request.
void SetRequestOptions(CURL* c, const std::string& url, const TransferOptions& options) {
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects have a list of their own, so that a server cannot lead the transfer to another
  // protocol.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  // Keeps libcurl from using signals for its time-outs, which would disturb a program with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.timeouts.ConnectTimeout));
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Valdoria-Updater");
}

// On failure curl_slist_append returns null and leaves the old list intact, so `list` keeps its
// value and the caller can still free it.
bool Append(curl_slist*& list, const std::string& header) {
  curl_slist* longer = curl_slist_append(list, header.c_str());
  if (longer == nullptr) return false;
  list = longer;
  return true;
}

}  // namespace

void HttpGet(const std::string& url, const TransferOptions& options, const BodySink& sink,
             std::string_view sink_failure) {
  GlobalInit();
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) throw TransferError("no se pudo iniciar la transferencia");
  CURL* c = curl.get();

  Receiver receiver(&sink, &options, c);
  char error[CURL_ERROR_SIZE] = {};
  curl_slist* list = nullptr;
  bool listed = true;
  if (options.no_cache) listed = Append(list, "Cache-Control: no-cache") && Append(list, "Pragma: no-cache");
  // An open range: 1000 gives "1000-", which libcurl sends as "Range: bytes=1000-".
  const std::string range = std::to_string(options.resume_from) + "-";
  if (options.resume_from > 0) listed = listed && Append(list, "If-Range: " + options.if_range);
  // Ownership is taken before the check below, so a list built only in part is freed when it
  // throws.
  std::unique_ptr<curl_slist, SlistDeleter> headers(list);
  if (!listed) throw TransferError("no se pudo iniciar la transferencia");

  SetRequestOptions(c, url, options);
  // The stall, the deadline and the minimum speed: our own guards, each with its own words.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &receiver);
  if (options.max_bytes != 0) {
    // Refuses a length announced over the limit before the body is read. Write still counts, for
    // answers that announce none.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_bytes));
  }
  if (options.resume_from > 0) curl_easy_setopt(c, CURLOPT_RANGE, range.c_str());
  // Larger pieces mean fewer writes for big packages; memory stays this one buffer.
  curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 256L * 1024L);
  // libcurl keeps the pointer and does not copy the list, so `headers` must live until the
  // transfer ends.
  if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &Header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &receiver);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Write);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &receiver);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);

  CURLcode code = curl_easy_perform(c);
  // Back in C++ frames, the caller's own exception can go on with its type intact. It comes first
  // because `code` would only show a write error.
  if (receiver.sink_error) std::rethrow_exception(receiver.sink_error);
  if (receiver.sink_failed) throw TransferError(std::string(sink_failure));
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (code != CURLE_OK || status < 200 || status > 299) throw Describe(code, c, receiver, options, error);
  // An empty body: the head has not been given yet.
  if (!GiveHead(receiver, status)) throw TransferError(std::string(kWrongRange), TransferError::Kind::kWrongRange);
}

// Asks with HEAD and gives nullopt for each failure, so a caller cannot tell an unreachable server
// from one that announces no length.
std::optional<uint64_t> HttpContentLength(const std::string& url, const TransferOptions& options) {
  GlobalInit();
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return std::nullopt;
  CURL* c = curl.get();
  SetRequestOptions(c, url, options);
  curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  // Only for showing progress: a server that drags its answer out is not waited for long.
  curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(options.timeouts.StallTimeout));
  if (curl_easy_perform(c) != CURLE_OK) return std::nullopt;
  long status = 0;
  curl_off_t length = -1;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  // libcurl reports -1 when the length is unknown, which the test for `length < 0` catches.
  curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (status < 200 || status > 299 || length < 0) return std::nullopt;
  return static_cast<uint64_t>(length);
}

}  // namespace platform
