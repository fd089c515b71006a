#include <locale.h>

#include "platform/os/SystemLocale.h"

namespace platform {

SystemLocaleScope::SystemLocaleScope() noexcept
    : saved_(static_cast<void*>(::uselocale(LC_GLOBAL_LOCALE))) {}

SystemLocaleScope::~SystemLocaleScope() {
  if (saved_ != nullptr) ::uselocale(static_cast<locale_t>(saved_));
}

}  // namespace platform
