// Loading shared libraries and finding where loaded code lives: the dynamic loader behind one
// narrow interface, for the graphics library's registration and its clients.
#pragma once

#include <filesystem>
#include <string>
#include <utility>

namespace platform {

// The absolute path of the file whose mapping holds `address` (code or data of a loaded library
// or program), as the kernel maps it (symbolic links resolved). Empty when it cannot be found.
std::filesystem::path PathOfLoadedCode(const void* address);

// A library opened with the dynamic loader (symbols resolved at once, kept local). Not copyable;
// movable. The destructor does not close it: closing is a decision (Close), because code of the
// library may still be in use.
class SharedLibrary {
 public:
  SharedLibrary() = default;
  SharedLibrary(SharedLibrary&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  SharedLibrary& operator=(SharedLibrary&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  ~SharedLibrary() = default;

  // Opens `path`. Returns false, with the loader's description in *error, when it cannot.
  bool Open(const std::filesystem::path& path, std::string* error = nullptr);

  // The address of the exported symbol, or null.
  void* Find(const char* name) const noexcept;

  // Closes the library; REQUIRES that nothing of it is used any more.
  void Close() noexcept;

  bool is_open() const noexcept { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;
};

}  // namespace platform
