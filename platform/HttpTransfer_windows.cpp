#include "platform/HttpTransfer.h"

#include <windows.h>
#include <winhttp.h>

#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/HttpTransferCommon.h"
#include "platform/WindowsText.h"

namespace platform {
namespace {

struct InternetDeleter {
  void operator()(void* handle) const noexcept { ::WinHttpCloseHandle(handle); }
};
using Internet = std::unique_ptr<void, InternetDeleter>;

// Where the transfer stood when it failed: a time-out before the request was sent is a connection
// that never came, later one is a server that stopped sending.
enum class Phase { kConnecting, kReceiving };

std::string MiB(uint64_t bytes) {
  if (bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MiB";
  return std::to_string(bytes) + " bytes";
}

std::string Describe(DWORD code, Phase phase, const TransferOptions& o) {
  switch (code) {
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      return "no se encontró el servidor";
    case ERROR_WINHTTP_CANNOT_CONNECT:
      return "no se pudo conectar con el servidor";
    case ERROR_WINHTTP_TIMEOUT:
      // WinHTTP uses one time-out code for all stages, so the phase picks the words: with the
      // default settings, 10 seconds to connect or 15 of silence.
      if (phase == Phase::kConnecting) {
        return "no se pudo conectar con el servidor en " + std::to_string(o.timeouts.ConnectTimeout) + " segundos";
      }
      return "el servidor dejó de enviar datos durante " + std::to_string(o.timeouts.StallTimeout) + " segundos";
    case ERROR_WINHTTP_CONNECTION_ERROR:
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
      return "la conexión se cortó antes de recibir la respuesta completa";
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
      return "la dirección usa un protocolo no permitido (solo http y https)";
    case ERROR_WINHTTP_INVALID_URL:
      return "la dirección no es válida";
    case ERROR_WINHTTP_REDIRECT_FAILED:
      // WinHTTP fails both for too many redirects and for one to another protocol.
      return "no se pudo seguir una redirección (demasiadas, o a un protocolo distinto de http y https)";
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

[[noreturn]] void Fail(Phase phase, const TransferOptions& o) {
  const DWORD code = ::GetLastError();
  // Only an answer already awaited or under way counts as cut and worth another try; the same code
  // while connecting gives kOther.
  const bool cut = phase == Phase::kReceiving &&
                   (code == ERROR_WINHTTP_CONNECTION_ERROR || code == ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
  throw TransferError(Describe(code, phase, o), cut ? TransferError::Kind::kCut : TransferError::Kind::kOther);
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
  // With no buffer the query is meant to fail with ERROR_INSUFFICIENT_BUFFER and leave the size
  // needed, in bytes; any other error means there is no value to read.
  DWORD size = 0;
  ::WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                        WINHTTP_NO_HEADER_INDEX);
  if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
  std::wstring value(size / sizeof(wchar_t), L'\0');
  if (!::WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size,
                             WINHTTP_NO_HEADER_INDEX)) {
    return {};
  }
  // The first size counts the ending zero and the second does not: "1024" asks for 10 bytes, five
  // characters, then reports 8, and the string shrinks to four.
  value.resize(size / sizeof(wchar_t));
  return value;
}

// The Content-Length the server announced, when it announced a readable one.
std::optional<uint64_t> ContentLength(HINTERNET request) {
  const std::string text = Narrow(Header(request, WINHTTP_QUERY_CONTENT_LENGTH));
  uint64_t length = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
  // The whole text must be digits that fit 64 bits; "12a" or a number too large counts as no
  // length announced.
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
  // 10'000'000 units of 100 ns are one second. Adding it to Last-Modified avoids a subtraction,
  // which would wrap to a huge number when Last-Modified lies after Date.
  head.last_modified_is_strong = modified && date && *date >= *modified + 10'000'000;
  return head;
}

// An open request whose answer has arrived, its status read.
struct Exchange {
  // Members are destroyed in reverse order, so the request closes before its connection and the
  // connection before the session; keep this declaration order.
  Internet session, connection, request;
  DWORD status = 0;
};

// Sends `verb` for `url` (redirects followed) and receives the answer's headers. Throws
// TransferError on any failure before a status is known.
Exchange Send(const std::string& url, const TransferOptions& options, const wchar_t* verb) {
  const std::string scheme = Scheme(url);
  if (scheme != "http" && scheme != "https") {
    throw TransferError("la dirección usa un protocolo no permitido (solo http y https)");
  }
  const std::wstring wide = Widen(url.find("://") == std::string::npos ? "http://" + url : url);

  Exchange x;
  x.session.reset(::WinHttpOpen(L"Valdoria-Updater", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                 WINHTTP_NO_PROXY_BYPASS, 0));
  if (!x.session) throw TransferError("no se pudo iniciar la transferencia");
  // Name resolution and connection share ConnectTimeout; a send or a receive that moves nothing
  // for StallTimeout seconds gives the transfer up.
  const int connect_ms = options.timeouts.ConnectTimeout * 1000;
  const int stall_ms = options.timeouts.StallTimeout * 1000;
  ::WinHttpSetTimeouts(x.session.get(), connect_ms, connect_ms, stall_ms, stall_ms);

  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  // A length of -1 with a null pointer asks for a pointer into `wide` instead of a copy, so `wide`
  // must stay alive and unchanged until the parts are copied below.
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
  if (!x.connection) Fail(Phase::kConnecting, options);
  // Without the secure flag the request would go out as plain HTTP even to an https address.
  DWORD flags = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
  if (options.no_cache) flags |= WINHTTP_FLAG_REFRESH;
  x.request.reset(::WinHttpOpenRequest(x.connection.get(), verb, path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                        WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
  if (!x.request) Fail(Phase::kConnecting, options);
  DWORD redirects = 10;
  ::WinHttpSetOption(x.request.get(), WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &redirects, sizeof redirects);
  if (options.no_cache &&
      !::WinHttpAddRequestHeaders(x.request.get(), L"Cache-Control: no-cache\r\nPragma: no-cache", static_cast<DWORD>(-1),
                                  WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE)) {
    throw TransferError("no se pudo iniciar la transferencia");
  }
  if (options.resume_from > 0) {
    // Two headers in one string, parted by CR LF; for resume_from 500 the first is "Range:
    // bytes=500-". If-Range keeps the tail of a changed file from being joined to the old
    // beginning.
    const std::wstring range = L"Range: bytes=" + std::to_wstring(options.resume_from) + L"-\r\nIf-Range: " +
                               Widen(options.if_range);
    if (!::WinHttpAddRequestHeaders(x.request.get(), range.c_str(), static_cast<DWORD>(-1),
                                    WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE)) {
      throw TransferError("no se pudo iniciar la transferencia");
    }
  }
  // Name resolution, connection and TLS handshake happen inside this call, so a failure here is
  // reported as one of connecting.
  if (!::WinHttpSendRequest(x.request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0)) {
    Fail(Phase::kConnecting, options);
  }
  if (!::WinHttpReceiveResponse(x.request.get(), nullptr)) Fail(Phase::kReceiving, options);

  DWORD size = sizeof x.status;
  if (!::WinHttpQueryHeaders(x.request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &x.status, &size, WINHTTP_NO_HEADER_INDEX)) {
    Fail(Phase::kReceiving, options);
  }
  return x;
}

}  // namespace

void HttpGet(const std::string& url, const TransferOptions& options, const BodySink& sink,
             std::string_view sink_failure) {
  TransferGuard guard(LimitsOf(options), TransferGuard::Clock::now());
  Exchange x = Send(url, options, L"GET");
  const DWORD status = x.status;
  // Nothing of an error page reaches the sink.
  if (status < 200 || status > 299) {
    throw TransferError("el servidor respondió con el estado HTTP " + std::to_string(status),
                        TransferError::Kind::kStatus, static_cast<int32_t>(status));
  }
  if (status == 206 && ContentRangeStart(Narrow(Header(x.request.get(), WINHTTP_QUERY_CONTENT_RANGE))) !=
                           options.resume_from) {
    throw TransferError(std::string(kWrongRange), TransferError::Kind::kWrongRange);
  }
  const std::string too_large = "la respuesta supera el tamaño máximo de " + MiB(options.max_bytes);
  const std::optional<uint64_t> announced = ContentLength(x.request.get());
  if (options.max_bytes != 0 && announced && *announced > options.max_bytes) throw TransferError(too_large);

  if (options.on_head) options.on_head(HeadOf(x.request.get(), status));

  // Large pieces mean few writes for big packages; memory stays this one buffer.
  std::vector<char> buffer(256 * 1024);
  uint64_t received = 0;
  for (;;) {
    DWORD read = 0;
    if (!::WinHttpReadData(x.request.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read)) {
      Fail(Phase::kReceiving, options);
    }
    if (read == 0) break;
    received += read;
    // A trickle never lets the receive time-out fire: the guards end it.
    if (auto end = guard.Check(received, TransferGuard::Clock::now())) throw TransferError(*end);
    if (options.max_bytes != 0 && received > options.max_bytes) throw TransferError(too_large);
    if (!sink(std::string_view(buffer.data(), read))) throw TransferError(std::string(sink_failure));
  }
  // WinHTTP ends a body that the server cut short as if it were complete: the announced length tells.
  if (announced && received != *announced) {
    throw TransferError("la conexión se cortó antes de recibir la respuesta completa", TransferError::Kind::kCut);
  }
}

std::optional<uint64_t> HttpContentLength(const std::string& url, const TransferOptions& options) {
  try {
    Exchange x = Send(url, options, L"HEAD");
    if (x.status < 200 || x.status > 299) return std::nullopt;
    return ContentLength(x.request.get());
  } catch (const TransferError&) {
    // Only TransferError is swallowed; another exception, such as one for lack of memory, still
    // reaches the caller.
    return std::nullopt;
  }
}

}  // namespace platform
