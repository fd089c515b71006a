#include "platform/HttpTransfer.h"

#include <curl/curl.h>

#include <exception>
#include <memory>
#include <mutex>

namespace platform {
namespace {

struct CurlDeleter {
  void operator()(CURL* c) const noexcept { curl_easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const noexcept { curl_slist_free_all(l); }
};

// curl_global_init is not thread-safe on every build of libcurl, so the first transfer runs it and
// any that start meanwhile wait for it.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Receiver {
  const BodySink* sink;
  uint64_t max_bytes;
  uint64_t received = 0;
  bool too_large = false;
  bool sink_failed = false;
  bool bad_status = false;
  CURL* curl;
  std::exception_ptr sink_error;
};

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
  if (r->max_bytes != 0 && r->received > r->max_bytes) {
    r->too_large = true;
    return 0;
  }
  // Nothing may be thrown through the library's C frames: a sink that throws fails the transfer.
  try {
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

std::string MiB(uint64_t bytes) {
  // 3145728 becomes "3 MiB", while 1500000 is no whole number of MiB and stays "1500000 bytes".
  if (bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MiB";
  return std::to_string(bytes) + " bytes";
}

std::string Describe(CURLcode code, CURL* curl, const Receiver& r, const TransferOptions& o,
                     const char* detail) {
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  if (r.bad_status || (code == CURLE_OK && (status < 200 || status > 299))) {
    return "el servidor respondió con el estado HTTP " + std::to_string(status);
  }
  if (r.too_large || code == CURLE_FILESIZE_EXCEEDED) {
    return "la respuesta supera el tamaño máximo de " + MiB(o.max_bytes);
  }
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return "no se encontró el servidor";
    case CURLE_COULDNT_CONNECT:
      return "no se pudo conectar con el servidor";
    case CURLE_OPERATION_TIMEDOUT: {
      curl_off_t connected = 0;
      curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connected);
      if (connected == 0) {
        return "no se pudo conectar con el servidor en " +
               std::to_string(o.timeouts.ConnectTimeout) + " segundos";
      }
      return "el servidor dejó de enviar datos durante " + std::to_string(o.timeouts.StallTimeout) +
             " segundos";
    }
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2_STREAM:
      return "la conexión se cortó antes de recibir la respuesta completa";
    case CURLE_UNSUPPORTED_PROTOCOL:
      return "la dirección usa un protocolo no permitido (solo http y https)";
    case CURLE_URL_MALFORMAT:
      return "la dirección no es válida";
    case CURLE_TOO_MANY_REDIRECTS:
      return "demasiadas redirecciones";
    case CURLE_PEER_FAILED_VERIFICATION:
      return "el certificado del servidor no es válido";
    default:
      break;
  }
  std::string text = "error de transferencia: ";
  text += (detail != nullptr && detail[0] != '\0') ? detail : curl_easy_strerror(code);
  return text;
}

// The URL, the protocols allowed, redirects and time-outs of every request.
void SetRequestOptions(CURL* c, const std::string& url, const TransferOptions& options) {
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.timeouts.ConnectTimeout));
  // "Nothing for StallTimeout seconds": less than one byte a second over that time.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.timeouts.StallTimeout));
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Valdoria-Updater");
}

}  // namespace

void HttpGet(const std::string& url, const TransferOptions& options, const BodySink& sink,
             std::string_view sink_failure) {
  GlobalInit();
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) throw TransferError("no se pudo iniciar la transferencia");
  CURL* c = curl.get();

  Receiver receiver{&sink, options.max_bytes, 0, false, false, false, c, nullptr};
  char error[CURL_ERROR_SIZE] = {};
  curl_slist* list = nullptr;
  if (options.no_cache) {
    for (const char* header : {"Cache-Control: no-cache", "Pragma: no-cache"}) {
      curl_slist* longer = curl_slist_append(list, header);
      if (longer == nullptr) {
        curl_slist_free_all(list);
        throw TransferError("no se pudo iniciar la transferencia");
      }
      list = longer;
    }
  }
  std::unique_ptr<curl_slist, SlistDeleter> headers(list);

  SetRequestOptions(c, url, options);
  if (options.max_bytes != 0) {
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_bytes));
  }
  // Larger pieces mean fewer writes for big packages; memory stays this one buffer.
  curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 256L * 1024L);
  if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Write);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &receiver);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);

  CURLcode code = curl_easy_perform(c);
  if (receiver.sink_error) std::rethrow_exception(receiver.sink_error);
  if (receiver.sink_failed) throw TransferError(std::string(sink_failure));
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (code != CURLE_OK || status < 200 || status > 299) {
    throw TransferError(Describe(code, c, receiver, options, error));
  }
}

std::optional<uint64_t> HttpContentLength(const std::string& url, const TransferOptions& options) {
  GlobalInit();
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return std::nullopt;
  CURL* c = curl.get();
  SetRequestOptions(c, url, options);
  curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  if (curl_easy_perform(c) != CURLE_OK) return std::nullopt;
  long status = 0;
  curl_off_t length = -1;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (status < 200 || status > 299 || length < 0) return std::nullopt;
  return static_cast<uint64_t>(length);
}

}  // namespace platform
