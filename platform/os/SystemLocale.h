// Switches the calling thread to the system's default locale for the life of the object and gives
// the thread its own back afterwards (POSIX: the global locale through uselocale; Windows:
// SetThreadLocale). Not copyable.
#pragma once

namespace platform {

class SystemLocaleScope {
 public:
  SystemLocaleScope() noexcept;
  ~SystemLocaleScope();
  SystemLocaleScope(const SystemLocaleScope&) = delete;
  SystemLocaleScope& operator=(const SystemLocaleScope&) = delete;

 private:
  void* saved_;  // the thread's own locale (POSIX locale_t, or a Windows LCID)
};

}  // namespace platform
