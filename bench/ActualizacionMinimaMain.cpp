// The least a Windows program can do for the same update as Updater.exe, for the benchmark that
// tells Wine's share of Updater.exe's time from ours: from its own folder, the same requests
// (the list, a HEAD and a GET for each newer package) with plain synchronous WinHTTP, and the same
// writes with the plain file API (each download into TMP\, each resource into its archive behind a
// flushed journal, each zip entry inflated to a temporary renamed into place, the version into
// Configs.ini), without any of the updater's checks, guards, messages or window. Given /volcar,
// it also makes the zip's files outlast a power cut before the version is recorded, as the updater
// does: the plainest cheap form, each of them opened again and flushed once all are in place.
// Only for the benchmark: it trusts its server and its installation.
#include <windows.h>
#include <winhttp.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::wstring Widen(const std::string& s) {
  std::wstring w(s.size(), L'\0');
  w.resize(static_cast<size_t>(::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(),
                                                     static_cast<int>(w.size()))));
  return w;
}

[[noreturn]] void Die(const char* what) {
  ::ExitProcess(2 + static_cast<UINT>(std::strlen(what) % 100));
}

// GETs (or HEADs) `url`; the body of a GET.
std::string Fetch(HINTERNET session, const std::string& url, bool head) {
  const std::wstring wide = Widen(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = parts.dwUrlPathLength = static_cast<DWORD>(-1);
  if (!::WinHttpCrackUrl(wide.c_str(), 0, 0, &parts)) Die("url");
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  const std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
  HINTERNET connection = ::WinHttpConnect(session, host.c_str(), parts.nPort, 0);
  HINTERNET request = ::WinHttpOpenRequest(connection, head ? L"HEAD" : L"GET", path.c_str(), nullptr,
                                           WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, 0);
  if (request == nullptr || !::WinHttpSendRequest(request, nullptr, 0, nullptr, 0, 0, 0) ||
      !::WinHttpReceiveResponse(request, nullptr)) {
    Die("request");
  }
  std::string body;
  std::vector<char> buffer(256 * 1024);
  for (DWORD read = 0; !head && ::WinHttpReadData(request, buffer.data(), static_cast<DWORD>(buffer.size()), &read) &&
                       read > 0;) {
    body.append(buffer.data(), read);
  }
  ::WinHttpCloseHandle(request);
  ::WinHttpCloseHandle(connection);
  return body;
}

HANDLE Open(const std::wstring& path, DWORD access, DWORD disposition) {
  HANDLE h = ::CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) Die("open");
  return h;
}

void WriteAt(HANDLE h, int64_t at, const void* data, size_t size) {
  LARGE_INTEGER to{};
  to.QuadPart = at;
  DWORD written = 0;
  if (!::SetFilePointerEx(h, to, nullptr, FILE_BEGIN) ||
      !::WriteFile(h, data, static_cast<DWORD>(size), &written, nullptr) || written != size) {
    Die("write");
  }
}

std::string ReadAll(const std::wstring& path) {
  HANDLE h = Open(path, GENERIC_READ, OPEN_EXISTING);
  LARGE_INTEGER size{};
  ::GetFileSizeEx(h, &size);
  std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  if (!bytes.empty() && !::ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) Die("read");
  ::CloseHandle(h);
  return bytes;
}

// A new file written whole, flushed or not, under a temporary name renamed into place.
void Replace(const std::wstring& path, const std::string& bytes, bool flush) {
  const std::wstring temp = path + L".tmp";
  HANDLE h = Open(temp, GENERIC_WRITE, CREATE_ALWAYS);
  if (!bytes.empty()) WriteAt(h, 0, bytes.data(), bytes.size());
  if (flush) ::FlushFileBuffers(h);
  ::CloseHandle(h);
  if (!::MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) Die("rename");
}

uint32_t Le(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
  return v;
}

// Resource `number` into `archive`: the header and the old index saved and flushed in a journal,
// the data over the old index, the new index after it, the header, a flush, the journal gone.
void Patch(const std::wstring& archive, int number, const std::string& data) {
  HANDLE h = Open(archive, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  std::string head(6, '\0');
  DWORD read = 0;
  ::ReadFile(h, head.data(), 6, &read, nullptr);
  const int count = static_cast<int>(Le(head, 0, 2));
  const uint32_t index_at = Le(head, 2, 4);
  std::string index(static_cast<size_t>(count + 1) * 8, '\0');
  LARGE_INTEGER to{};
  to.QuadPart = index_at;
  ::SetFilePointerEx(h, to, nullptr, FILE_BEGIN);
  ::ReadFile(h, index.data(), static_cast<DWORD>(index.size()), &read, nullptr);
  const std::wstring journal = archive + L"-journal";
  HANDLE j = Open(journal, GENERIC_WRITE, CREATE_ALWAYS);
  WriteAt(j, 0, (head + index).data(), head.size() + index.size());
  ::FlushFileBuffers(j);
  ::CloseHandle(j);
  const int entries = number > count ? number : count;
  index.resize(static_cast<size_t>(entries + 1) * 8, '\0');
  const uint32_t at = index_at, length = static_cast<uint32_t>(data.size());
  std::memcpy(&index[static_cast<size_t>(number) * 8], &at, 4);
  std::memcpy(&index[static_cast<size_t>(number) * 8 + 4], &length, 4);
  WriteAt(h, index_at, data.data(), data.size());
  WriteAt(h, index_at + data.size(), index.data(), index.size());
  const uint16_t new_count = static_cast<uint16_t>(entries);
  const uint32_t new_index_at = index_at + length;
  std::memcpy(&head[0], &new_count, 2);
  std::memcpy(&head[2], &new_index_at, 4);
  WriteAt(h, 0, head.data(), head.size());
  ::FlushFileBuffers(h);
  ::CloseHandle(h);
  ::DeleteFileW(journal.c_str());
}

// Every entry of the zip `bytes` into `folder`, each inflated into a temporary renamed into place;
// the files' paths are added to `written`.
void Extract(const std::string& bytes, const std::wstring& folder, std::vector<std::wstring>& written) {
  size_t end = bytes.rfind(std::string("PK\5\6", 4));
  if (end == std::string::npos) Die("zip");
  const size_t entries = Le(bytes, end + 10, 2);
  size_t at = Le(bytes, end + 16, 4);
  for (size_t i = 0; i < entries; ++i) {
    const uint32_t method = Le(bytes, at + 10, 2), packed = Le(bytes, at + 20, 4), size = Le(bytes, at + 24, 4);
    const size_t name_length = Le(bytes, at + 28, 2), extra = Le(bytes, at + 30, 2), comment = Le(bytes, at + 32, 2);
    const size_t local = Le(bytes, at + 42, 4);
    std::string name = bytes.substr(at + 46, name_length);
    at += 46 + name_length + extra + comment;
    for (char& c : name) {
      if (c == '/') c = '\\';
    }
    const std::wstring path = folder + L"\\" + Widen(name);
    if (name.ends_with("\\")) {
      ::CreateDirectoryW(path.c_str(), nullptr);
      continue;
    }
    for (size_t slash = name.find('\\'); slash != std::string::npos; slash = name.find('\\', slash + 1)) {
      ::CreateDirectoryW((folder + L"\\" + Widen(name.substr(0, slash))).c_str(), nullptr);
    }
    const size_t data = local + 30 + Le(bytes, local + 26, 2) + Le(bytes, local + 28, 2);
    std::string out(size, '\0');
    if (method == 0) {
      out = bytes.substr(data, size);
    } else {
      z_stream z{};
      inflateInit2(&z, -MAX_WBITS);
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + data));
      z.avail_in = packed;
      z.next_out = reinterpret_cast<Bytef*>(out.data());
      z.avail_out = size;
      inflate(&z, Z_FINISH);
      inflateEnd(&z);
    }
    Replace(path, out, false);
    written.push_back(path);
  }
}

void Flush(const std::vector<std::wstring>& files) {
  for (const std::wstring& path : files) {
    HANDLE h = Open(path, GENERIC_WRITE, OPEN_EXISTING);
    if (!::FlushFileBuffers(h)) Die("flush");
    ::CloseHandle(h);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const bool flush = argc > 1 && std::wstring(argv[1]) == L"/volcar";
  std::vector<std::wstring> extracted;
  wchar_t module[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::wstring folder(module);
  folder.resize(folder.rfind(L'\\'));
  wchar_t host[256] = {};
  ::GetPrivateProfileStringW(L"Updater", L"Host", L"", host, 256, (folder + L"\\Updater.ini").c_str());
  const std::wstring configs = folder + L"\\Configs.ini";
  const int installed = static_cast<int>(::GetPrivateProfileIntW(L"INIT", L"version", 0, configs.c_str()));

  HINTERNET session = ::WinHttpOpen(L"minimo", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0);
  char narrow_host[256] = {};
  ::WideCharToMultiByte(CP_UTF8, 0, host, -1, narrow_host, sizeof narrow_host, nullptr, nullptr);
  const std::string list = Fetch(session, "http://" + std::string(narrow_host) + "/updater.txt", false);
  struct Entry {
    int version;
    std::string url, name;
  };
  std::vector<Entry> newer;
  for (size_t at = 0; at < list.size();) {
    const size_t hash = list.find('#', at);
    size_t next = list.find('#', hash + 1);
    if (next == std::string::npos) next = list.size();
    Entry e{std::stoi(list.substr(at, hash - at)), list.substr(hash + 1, next - hash - 1), ""};
    e.name = e.url.substr(e.url.rfind('/') + 1);
    if (e.version > installed) newer.push_back(e);
    at = next + 1;
  }
  if (newer.empty()) return 0;
  for (const Entry& e : newer) Fetch(session, e.url, true);
  for (const Entry& e : newer) Replace(folder + L"\\TMP\\" + Widen(e.name), Fetch(session, e.url, false), true);
  for (const Entry& e : newer) {
    const std::wstring download = folder + L"\\TMP\\" + Widen(e.name);
    const std::string bytes = ReadAll(download);
    const std::string kind = e.name.substr(e.name.rfind('.') + 1);
    const int number = std::atoi(e.name.c_str());
    if (kind == "zip") {
      Extract(bytes, folder, extracted);
    } else {
      const wchar_t* archive = kind == "bmp" ? L"\\Graficos\\Graficos.VDR"
                               : kind == "jpg" ? L"\\Graficos\\Interface.VDR"
                                               : L"\\Mapas\\Mapas.VDR";
      Patch(folder + archive, number, bytes);
    }
    ::DeleteFileW(download.c_str());
  }
  if (flush) Flush(extracted);
  Replace(configs, "[INIT]\r\nversion=" + std::to_string(newer.back().version) + "\r\n", true);
  ::WinHttpCloseHandle(session);
  return 0;
}
