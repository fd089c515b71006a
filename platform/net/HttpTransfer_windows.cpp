#include "platform/net/HttpTransfer.h"

#include <windows.h>
#include <winhttp.h>

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/HttpTransferCommon.h"
#include "platform/os/WindowsText.h"

namespace platform {
namespace {

struct InternetDeleter {
  void operator()(void* handle) const noexcept { ::WinHttpCloseHandle(handle); }
};
using Internet = std::unique_ptr<void, InternetDeleter>;
using Clock = TransferGuard::Clock;

// Where the transfer stood when it failed: a time-out before the request was sent is a connection
// that never came, later one is a server that stopped sending.
enum class Phase { kConnecting, kReceiving };

std::string MiB(uint64_t bytes) {
  if (bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MiB";
  return std::to_string(bytes) + " bytes";
}

std::string ConnectTimeoutText(const TransferOptions& o) {
  return "no se pudo conectar con el servidor en " + std::to_string(o.timeouts.ConnectTimeout) + " segundos";
}

constexpr std::string_view kCutText = "la conexión se cortó antes de recibir la respuesta completa";

// WinHTTP reports its own codes and, under some systems, the socket's: both mean the same
// failures as libcurl's codes do on Linux, and say them in the same words.
bool IsCut(DWORD code) {
  return code == ERROR_WINHTTP_CONNECTION_ERROR || code == ERROR_WINHTTP_INVALID_SERVER_RESPONSE ||
         code == WSAECONNRESET || code == WSAECONNABORTED || code == ERROR_NETNAME_DELETED;
}

std::string Describe(DWORD code, Phase phase, const TransferOptions& o) {
  if (IsCut(code)) return std::string(kCutText);
  switch (code) {
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
    case WSAHOST_NOT_FOUND:
    case WSANO_DATA:
      return "no se encontró el servidor";
    case ERROR_WINHTTP_CANNOT_CONNECT:
    case WSAECONNREFUSED:
    case WSAENETUNREACH:
    case WSAEHOSTUNREACH:
      return "no se pudo conectar con el servidor";
    case ERROR_WINHTTP_TIMEOUT:
    case WSAETIMEDOUT:
      if (phase == Phase::kConnecting) return ConnectTimeoutText(o);
      return "el servidor dejó de enviar datos durante " + std::to_string(o.timeouts.StallTimeout) + " segundos";
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
      return "la dirección usa un protocolo no permitido (solo http y https)";
    case ERROR_WINHTTP_INVALID_URL:
      return "la dirección no es válida";
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
    case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE:
      return "el certificado del servidor no es válido";
    case ERROR_NOT_ENOUGH_MEMORY:
      return "no queda memoria";
    default:
      return "error de transferencia: código " + std::to_string(code);
  }
}

// What kind of failure a WinHTTP or socket error is, for the callers that try again or elsewhere.
TransferError::Kind KindOf(DWORD code, Phase phase) {
  using Kind = TransferError::Kind;
  switch (code) {
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
    case WSAHOST_NOT_FOUND:
    case WSANO_DATA:
    case ERROR_WINHTTP_CANNOT_CONNECT:
    case WSAECONNREFUSED:
    case WSAENETUNREACH:
    case WSAEHOSTUNREACH:
      return Kind::kNoConnection;
    case ERROR_WINHTTP_TIMEOUT:
    case WSAETIMEDOUT:
      return phase == Phase::kConnecting ? Kind::kNoConnection : Kind::kTimeout;
    default:
      if (IsCut(code)) return phase == Phase::kReceiving ? Kind::kCut : Kind::kNoConnection;
      return Kind::kOther;
  }
}

[[noreturn]] void Fail(DWORD code, Phase phase, const TransferOptions& o) {
  throw TransferError(Describe(code, phase, o), KindOf(code, phase));
}

// What the status callback tells the thread that waits for the request's operation in progress.
// Shared with WinHTTP, which may still call back after the transfer has been given up: it holds
// its own reference until it closes the request. The read buffer lives here for the same reason.
struct Pending {
  std::mutex mutex;
  std::condition_variable changed;
  bool connected = false;
  bool done = false;
  DWORD error = 0;   // of the operation just completed; 0: it succeeded
  DWORD length = 0;  // bytes of the read just completed
  // Large pieces mean few writes for big packages; memory stays this one buffer.
  std::vector<char> buffer = std::vector<char>(256 * 1024);
  std::shared_ptr<Pending> winhttp;
};

void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
  auto* p = reinterpret_cast<Pending*>(context);
  if (p == nullptr) return;
  std::shared_ptr<Pending> released;  // WinHTTP's reference, dropped after the lock
  {
    std::lock_guard lock(p->mutex);
    switch (status) {
      case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
        released = std::move(p->winhttp);
        return;  // nothing waits for this, and `p` may be gone once `released` is
      case WINHTTP_CALLBACK_STATUS_CONNECTED_TO_SERVER:
      case WINHTTP_CALLBACK_STATUS_SENDING_REQUEST:
        p->connected = true;
        return;
      case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
      case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
        p->connected = true;
        p->done = true;
        break;
      case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
        p->done = true;
        p->length = length;
        break;
      case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
        p->done = true;
        p->error = static_cast<const WINHTTP_ASYNC_RESULT*>(info)->dwError;
        if (p->error == 0) p->error = ERROR_WINHTTP_INTERNAL_ERROR;
        break;
      default:
        return;
    }
  }
  p->changed.notify_all();
}

// The guards of one transfer, over every request it makes (redirects included), as on Linux: the
// stall, the deadline and the minimum speed count from its start, the connection's time-out from
// the start of each request.
struct Watch {
  Watch(const TransferOptions& o) : options(o), guard(LimitsOf(o), Clock::now()), request_start(Clock::now()) {}
  const TransferOptions& options;
  TransferGuard guard;
  Clock::time_point request_start;
  uint64_t received = 0;  // headers and body, of every answer

  // The failure that ends the transfer at `now`, if any.
  std::optional<TransferError> Ended(bool connected, Clock::time_point now) {
    if (!connected && now - request_start >= std::chrono::seconds(options.timeouts.ConnectTimeout)) {
      return TransferError(ConnectTimeoutText(options), TransferError::Kind::kNoConnection);
    }
    if (auto end = guard.Check(received, now)) return TransferError(*end, TransferError::Kind::kTimeout);
    return std::nullopt;
  }
};

// An open request, its status read once its answer's headers have come.
struct Exchange {
  Internet session, connection, request;
  std::shared_ptr<Pending> pending;
  DWORD status = 0;
};

// Waits for the operation that `start` begins on x's request (true: begun). Returns normally when
// it succeeds; throws TransferError when it fails or when a guard ends the transfer first (the
// request then closes with `x`, and WinHTTP ends what it was doing).
template <typename Start>
void Await(Exchange& x, Watch& watch, Phase phase, Start start) {
  Pending& p = *x.pending;
  {
    std::lock_guard lock(p.mutex);
    p.done = false;
    p.error = 0;
    p.length = 0;
  }
  if (!start()) Fail(::GetLastError(), phase, watch.options);
  std::unique_lock lock(p.mutex);
  // A few looks a second are enough for guards counted in seconds.
  while (!p.changed.wait_for(lock, std::chrono::milliseconds(100), [&p] { return p.done; })) {
    if (auto end = watch.Ended(p.connected, Clock::now())) throw *end;
  }
  if (p.error != 0) Fail(p.error, p.connected ? Phase::kReceiving : Phase::kConnecting, watch.options);
}

// The scheme as given, in lower case; "http" when the address names none (as libcurl guesses).
std::string Scheme(std::string_view url) {
  const size_t end = url.find("://");
  if (end == std::string_view::npos) return "http";
  std::string scheme(url.substr(0, end));
  for (char& c : scheme) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return scheme;
}

// The header's value as text, or "" when the answer has none.
std::wstring Header(HINTERNET request, DWORD which) {
  DWORD size = 0;
  ::WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                        WINHTTP_NO_HEADER_INDEX);
  if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
  std::wstring value(size / sizeof(wchar_t), L'\0');
  if (!::WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size,
                             WINHTTP_NO_HEADER_INDEX)) {
    return {};
  }
  value.resize(size / sizeof(wchar_t));
  return value;
}

// The Content-Length the server announced, when it announced a readable one.
std::optional<uint64_t> ContentLength(HINTERNET request) {
  const std::string text = Narrow(Header(request, WINHTTP_QUERY_CONTENT_LENGTH));
  uint64_t length = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return length;
}

// The header as a date, in 100 ns units since 1601; nullopt when the answer has none.
std::optional<uint64_t> DateHeader(HINTERNET request, DWORD which) {
  SYSTEMTIME time{};
  DWORD size = sizeof time;
  if (!::WinHttpQueryHeaders(request, which | WINHTTP_QUERY_FLAG_SYSTEMTIME, WINHTTP_HEADER_NAME_BY_INDEX, &time,
                             &size, WINHTTP_NO_HEADER_INDEX)) {
    return std::nullopt;
  }
  FILETIME file{};
  if (!::SystemTimeToFileTime(&time, &file)) return std::nullopt;
  return (static_cast<uint64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
}

ResponseHead HeadOf(HINTERNET request, DWORD status) {
  ResponseHead head;
  head.status = static_cast<int32_t>(status);
  head.etag = Narrow(Header(request, WINHTTP_QUERY_ETAG));
  head.last_modified = Narrow(Header(request, WINHTTP_QUERY_LAST_MODIFIED));
  const auto modified = DateHeader(request, WINHTTP_QUERY_LAST_MODIFIED);
  const auto date = DateHeader(request, WINHTTP_QUERY_DATE);
  head.last_modified_is_strong = modified && date && *date >= *modified + 10'000'000;
  return head;
}

bool IsRedirect(DWORD status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The address that `location` (a redirect's Location, maybe relative) names from `base`.
std::string Resolve(const std::string& base, const std::string& location) {
  if (location.find("://") != std::string::npos) return location;
  const size_t scheme_end = base.find("://");
  if (location.starts_with("//")) return base.substr(0, scheme_end + 1) + location;
  const size_t path_start = base.find_first_of("/?#", scheme_end + 3);
  const std::string origin = base.substr(0, path_start);
  if (location.starts_with("/")) return origin + location;
  std::string path = path_start == std::string::npos ? "/" : base.substr(path_start);
  path = path.substr(0, path.find_first_of("?#"));
  return origin + path.substr(0, path.rfind('/') + 1) + location;
}

// Opens one request for `url` on `session` and receives its answer's headers.
Exchange Request(const std::string& url, const TransferOptions& options, const wchar_t* verb, Watch& watch) {
  const std::wstring wide = Widen(url);
  Exchange x;
  x.session.reset(::WinHttpOpen(L"Valdoria-Updater", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                 WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
  if (!x.session) throw TransferError("no se pudo iniciar la transferencia");
  ::WinHttpSetStatusCallback(x.session.get(), &OnStatus, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0);
  // The guards bound every wait; WinHTTP's own time-outs are only a backstop behind them, and the
  // connection's, the same as ours, tells a refused name lookup or connection in its own words.
  const int connect_ms = options.timeouts.ConnectTimeout * 1000;
  const int stall_ms = (options.timeouts.StallTimeout + 5) * 1000;
  ::WinHttpSetTimeouts(x.session.get(), connect_ms, connect_ms, stall_ms, stall_ms);

  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!::WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts) || parts.dwHostNameLength == 0) {
    throw TransferError("la dirección no es válida");
  }
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
  if (parts.lpszExtraInfo != nullptr) path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (path.empty()) path = L"/";

  x.connection.reset(::WinHttpConnect(x.session.get(), host.c_str(), parts.nPort, 0));
  if (!x.connection) Fail(::GetLastError(), Phase::kConnecting, options);
  DWORD flags = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
  if (options.no_cache) flags |= WINHTTP_FLAG_REFRESH;
  x.request.reset(::WinHttpOpenRequest(x.connection.get(), verb, path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                        WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
  if (!x.request) Fail(::GetLastError(), Phase::kConnecting, options);
  x.pending = std::make_shared<Pending>();
  DWORD_PTR context = reinterpret_cast<DWORD_PTR>(x.pending.get());
  if (!::WinHttpSetOption(x.request.get(), WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context)) {
    throw TransferError("no se pudo iniciar la transferencia");
  }
  x.pending->winhttp = x.pending;
  // Redirects are followed here, so that each one is checked as libcurl checks them on Linux.
  DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  ::WinHttpSetOption(x.request.get(), WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
  if (options.no_cache &&
      !::WinHttpAddRequestHeaders(x.request.get(), L"Cache-Control: no-cache\r\nPragma: no-cache", static_cast<DWORD>(-1),
                                  WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE)) {
    throw TransferError("no se pudo iniciar la transferencia");
  }
  if (options.resume_from > 0) {
    const std::wstring range = L"Range: bytes=" + std::to_wstring(options.resume_from) + L"-\r\nIf-Range: " +
                               Widen(options.if_range);
    if (!::WinHttpAddRequestHeaders(x.request.get(), range.c_str(), static_cast<DWORD>(-1),
                                    WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE)) {
      throw TransferError("no se pudo iniciar la transferencia");
    }
  }
  watch.request_start = Clock::now();
  HINTERNET request = x.request.get();
  Await(x, watch, Phase::kConnecting, [request, context] {
    return ::WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, context);
  });
  Await(x, watch, Phase::kReceiving, [request] { return ::WinHttpReceiveResponse(request, nullptr); });
  watch.received += Header(request, WINHTTP_QUERY_RAW_HEADERS_CRLF).size();

  DWORD size = sizeof x.status;
  if (!::WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &x.status, &size, WINHTTP_NO_HEADER_INDEX)) {
    Fail(::GetLastError(), Phase::kReceiving, options);
  }
  return x;
}

// Sends `verb` for `url`, follows redirects (at most 10, only to http and https, as on Linux) and
// receives the final answer's headers. Throws TransferError on any failure before a status is
// known.
Exchange Send(const std::string& given, const TransferOptions& options, const wchar_t* verb, Watch& watch) {
  // An address without a scheme is http's, as libcurl guesses.
  std::string url = given.find("://") == std::string::npos ? "http://" + given : given;
  for (int redirects = 0;; ++redirects) {
    const std::string scheme = Scheme(url);
    if (scheme != "http" && scheme != "https") {
      throw TransferError("la dirección usa un protocolo no permitido (solo http y https)");
    }
    Exchange x = Request(url, options, verb, watch);
    if (!IsRedirect(x.status)) return x;
    const std::string location = Narrow(Header(x.request.get(), WINHTTP_QUERY_LOCATION));
    if (location.empty()) return x;
    if (redirects == 10) throw TransferError("demasiadas redirecciones");
    url = Resolve(url, location);
  }
}

// Reads the next piece of x's body into its buffer: its length, 0 at the end.
DWORD Read(Exchange& x, Watch& watch) {
  HINTERNET request = x.request.get();
  Pending* p = x.pending.get();
  Await(x, watch, Phase::kReceiving, [request, p] {
    return ::WinHttpReadData(request, p->buffer.data(), static_cast<DWORD>(p->buffer.size()), nullptr);
  });
  std::lock_guard lock(p->mutex);
  return p->length;
}

}  // namespace

void HttpGet(const std::string& url, const TransferOptions& options, const BodySink& sink,
             std::string_view sink_failure) {
  Watch watch(options);
  Exchange x = Send(url, options, L"GET", watch);
  const DWORD status = x.status;
  // Nothing of an error page reaches the sink.
  if (status < 200 || status > 299) {
    throw TransferError("el servidor respondió con el estado HTTP " + std::to_string(status),
                        TransferError::Kind::kStatus, static_cast<int32_t>(status),
                        RetryAfterSeconds(Narrow(Header(x.request.get(), WINHTTP_QUERY_RETRY_AFTER)),
                                          Narrow(Header(x.request.get(), WINHTTP_QUERY_DATE)),
                                          static_cast<int64_t>(std::time(nullptr))));
  }
  if (status == 206 && ContentRangeStart(Narrow(Header(x.request.get(), WINHTTP_QUERY_CONTENT_RANGE))) !=
                           options.resume_from) {
    throw TransferError(std::string(kWrongRange), TransferError::Kind::kWrongRange);
  }
  const std::string too_large = "la respuesta supera el tamaño máximo de " + MiB(options.max_bytes);
  const std::optional<uint64_t> announced = ContentLength(x.request.get());
  if (options.max_bytes != 0 && announced && *announced > options.max_bytes) throw TransferError(too_large);

  if (options.on_head) options.on_head(HeadOf(x.request.get(), status));

  uint64_t received = 0;
  for (;;) {
    const DWORD read = Read(x, watch);
    if (read == 0) break;
    received += read;
    watch.received += read;
    // A trickle never lets a wait run out: the guards end it.
    if (auto end = watch.guard.Check(watch.received, Clock::now())) {
      throw TransferError(*end, TransferError::Kind::kTimeout);
    }
    if (options.max_bytes != 0 && received > options.max_bytes) throw TransferError(too_large);
    if (!sink(std::string_view(x.pending->buffer.data(), read))) throw TransferError(std::string(sink_failure));
  }
  // WinHTTP ends a body that the server cut short as if it were complete: the announced length tells.
  if (announced && received != *announced) throw TransferError(std::string(kCutText), TransferError::Kind::kCut);
}

std::optional<uint64_t> HttpContentLength(const std::string& url, const TransferOptions& options) {
  // Only for showing progress: a server that drags its answer out is not waited for long.
  TransferOptions head = options;
  head.deadline = true;
  head.timeouts.ListTimeout = options.timeouts.StallTimeout;
  head.min_speed = false;
  try {
    Watch watch(head);
    Exchange x = Send(url, head, L"HEAD", watch);
    if (x.status < 200 || x.status > 299) return std::nullopt;
    return ContentLength(x.request.get());
  } catch (const TransferError&) {
    return std::nullopt;
  }
}


}  // namespace platform
