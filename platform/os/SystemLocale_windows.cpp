#include <windows.h>

#include <cstdint>

#include "platform/os/SystemLocale.h"

namespace platform {

SystemLocaleScope::SystemLocaleScope() noexcept
    : saved_(reinterpret_cast<void*>(static_cast<uintptr_t>(::GetThreadLocale()))) {
  ::SetThreadLocale(LOCALE_SYSTEM_DEFAULT);
}

SystemLocaleScope::~SystemLocaleScope() {
  ::SetThreadLocale(static_cast<LCID>(reinterpret_cast<uintptr_t>(saved_)));
}

}  // namespace platform
