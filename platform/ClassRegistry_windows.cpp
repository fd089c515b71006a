#include <windows.h>
#include <oleauto.h>

#include <string>

#include "platform/ClassRegistry.h"
#include "platform/PathText.h"

namespace platform {
namespace {

std::wstring Wide(std::string_view utf8) {
  // MultiByteToWideChar treats a length of zero as an error, so empty text is answered before the
  // call.
  if (utf8.empty()) return {};
  // The first call has no buffer and only returns the number of UTF-16 units. The length is given
  // explicitly, so no terminator is counted: the two UTF-8 bytes of "ñ" give 1.
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// The system registry under HKEY_CLASSES_ROOT. The first failure's Win32 error is kept.
class SystemRegistry final : public RegistryEditor {
 public:
  // Open already creates the key along with missing parents, so only the handle remains to be
  // closed.
  bool CreateKey(std::string_view path) override {
    HKEY key = Open(path);
    if (key == nullptr) return false;
    ::RegCloseKey(key);
    return true;
  }

  bool DeleteKeyTree(std::string_view path) override {
    const std::wstring sub = SubKey(path);
    // An empty subkey would aim the deletion at HKEY_CLASSES_ROOT itself.
    if (sub.empty()) return Fail(ERROR_INVALID_PARAMETER);
    const LSTATUS status = ::RegDeleteTreeW(HKEY_CLASSES_ROOT, sub.c_str());
    // A key that was not there gives false but records no error, so an edit may delete absent keys
    // and still succeed.
    if (status == ERROR_FILE_NOT_FOUND) return false;
    return status == ERROR_SUCCESS || Fail(status);
  }

  bool RecreateKey(std::string_view path) override {
    // The result is ignored because an absent key is fine here; a real failure stays in error_ and
    // still fails the edit.
    DeleteKeyTree(path);
    return CreateKey(path);
  }

  bool SetValue(std::string_view path, std::string_view name, std::string_view data) override {
    HKEY key = Open(path);
    if (key == nullptr) return false;
    const std::wstring value = Wide(name), text = Wide(data);
    // A null name addresses the default value. The size is in bytes and includes the terminator:
    // "abc" takes (3 + 1) * 2 = 8.
    const LSTATUS status = ::RegSetValueExW(key, value.empty() ? nullptr : value.c_str(), 0, REG_SZ,
                                            reinterpret_cast<const BYTE*>(text.c_str()),
                                            static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
    return status == ERROR_SUCCESS || Fail(status);
  }

  HRESULT result() const noexcept { return error_ == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(error_); }

 private:
  static constexpr std::string_view kRoot = "HKEY_CLASSES_ROOT\\";

  // Strips the root from a full path, so "HKEY_CLASSES_ROOT\CLSID" gives "CLSID". An empty result
  // marks a path that has another root or nothing after it; callers must refuse it.
  static std::wstring SubKey(std::string_view path) {
    if (path.size() <= kRoot.size() || path.substr(0, kRoot.size()) != kRoot) return {};
    return Wide(path.substr(kRoot.size()));
  }

  HKEY Open(std::string_view path) {
    const std::wstring sub = SubKey(path);
    if (sub.empty()) {
      Fail(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    HKEY key = nullptr;
    const LSTATUS status = ::RegCreateKeyExW(HKEY_CLASSES_ROOT, sub.c_str(), 0, nullptr, 0,
                                             KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) {
      Fail(status);
      return nullptr;
    }
    return key;
  }

  // Returns false so that callers can end with it in one expression. Later errors do not replace
  // the first, which is the likeliest cause.
  bool Fail(LSTATUS status) noexcept {
    if (error_ == ERROR_SUCCESS) error_ = status;
    return false;
  }

  LSTATUS error_ = ERROR_SUCCESS;
};

// HKEY_CLASSES_ROOT\TypeLib\{LIBID}\MAJOR.MINOR\0: the library's version under the neutral locale.
std::string NeutralLocaleKey(const TypeLibraryIdentity& lib) {
  return "HKEY_CLASSES_ROOT\\TypeLib\\" + GuidToString(*lib.libid) + "\\" + std::to_string(lib.major) + "." +
         std::to_string(lib.minor) + "\\0";
}

// A type library as oleaut32 hands it out, released at the end of its scope.
struct TypeLibHandle {
  ITypeLib* lib = nullptr;
  ~TypeLibHandle() {
    if (lib != nullptr) lib->Release();
  }
};

}  // namespace

HRESULT EditClassRegistry(const std::function<bool(RegistryEditor&)>& edit) noexcept {
  try {
    SystemRegistry reg;
    const bool written = edit(reg);
    // The recorded error comes before the edit's answer, so the Win32 cause is reported even when
    // the edit ignored a failed call and returned true.
    if (FAILED(reg.result())) return reg.result();
    return written ? S_OK : E_INVALIDARG;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

HRESULT RegisterTypeLibrary(const TypeLibraryIdentity& lib, const std::filesystem::path& module) noexcept {
  try {
    TypeLibHandle tl;
    HRESULT hr = ::LoadTypeLibEx(module.c_str(), REGKIND_NONE, &tl.lib);
    if (FAILED(hr)) return hr;
    std::wstring file = module.wstring(), folder = module.parent_path().wstring();
    hr = ::RegisterTypeLib(tl.lib, file.data(), folder.data());
    if (FAILED(hr)) return hr;
    // RegisterTypeLib files the path under the library's own locale only. The universal marshaller
    // and LoadRegTypeLib of any other locale look under the neutral one, so the same path goes there
    // too: without it, creation from an MTA thread and any call across apartments fail.
    const std::string path = PathText(module);
    return EditClassRegistry([&](RegistryEditor& reg) {
      return reg.SetValue(NeutralLocaleKey(lib) + "\\win32", "", path);
    });
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

HRESULT UnregisterTypeLibrary(const TypeLibraryIdentity& lib) noexcept {
  try {
    // Nothing registered is nothing to remove (UnRegisterTypeLib would call it an error).
    const std::string version = std::to_string(lib.major) + "." + std::to_string(lib.minor);
    const std::wstring key = Wide("TypeLib\\" + GuidToString(*lib.libid) + "\\" + version);
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return S_OK;
    ::RegCloseKey(opened);
    // Ours first: UnRegisterTypeLib keeps the version's key while another locale is left under it.
    const HRESULT hr = EditClassRegistry([&](RegistryEditor& reg) {
      reg.DeleteKeyTree(NeutralLocaleKey(lib));  // false when it was never written: nothing to do
      return true;
    });
    if (FAILED(hr)) return hr;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  return ::UnRegisterTypeLib(*lib.libid, static_cast<WORD>(lib.major), static_cast<WORD>(lib.minor),
                             static_cast<LCID>(lib.locale), SYS_WIN32);
}

}  // namespace platform
