/*
 * Converts between the fixed-width UTC text and seconds since the epoch, with std::chrono doing
 * the calendar. Reading goes from form to digits to clock ranges to calendar, each step relying on
 * the one before.
 */
#include "updater/release/FechaUtc.h"

#include <chrono>
#include <cstdio>

namespace updater::release {
namespace {

constexpr int64_t kDia = 86400;

// The caller must ensure that `at + count` lies within the text. Signs and blanks are refused.
std::optional<int> Digitos(std::string_view text, size_t at, size_t count) {
  int v = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    v = v * 10 + (text[i] - '0');
  }
  return v;
}

}  // namespace

std::optional<int64_t> LeerFechaUtc(std::string_view t) {
  // The length is tested first, which keeps the indexes here and in Digitos in range.
  if (t.size() != 20 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' || t[19] != 'Z') {
    return std::nullopt;
  }
  auto y = Digitos(t, 0, 4), mo = Digitos(t, 5, 2), d = Digitos(t, 8, 2);
  auto h = Digitos(t, 11, 2), mi = Digitos(t, 14, 2), s = Digitos(t, 17, 2);
  if (!y || !mo || !d || !h || !mi || !s || *h > 23 || *mi > 59 || *s > 59) return std::nullopt;
  using namespace std::chrono;
  const year_month_day fecha{year(*y), month(static_cast<unsigned>(*mo)), day(static_cast<unsigned>(*d))};
  // Refuses month 0 or 13 and days the month lacks, before the conversion to a day count.
  if (!fecha.ok()) return std::nullopt;
  const int64_t dias = sys_days(fecha).time_since_epoch().count();
  return dias * kDia + *h * 3600 + *mi * 60 + *s;
}

std::string FechaUtc(int64_t segundos) {
  using namespace std::chrono;
  int64_t dias = segundos / kDia, resto = segundos % kDia;
  // Division truncates toward zero, but the day must round down. For -1 it gives day 0 and
  // remainder -1, corrected to day -1 and 86399, which is 1969-12-31T23:59:59Z.
  if (resto < 0) {
    resto += kDia;
    --dias;
  }
  const year_month_day fecha{sys_days(days(dias))};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(fecha.year()),
                static_cast<unsigned>(fecha.month()), static_cast<unsigned>(fecha.day()), static_cast<int>(resto / 3600),
                static_cast<int>(resto / 60 % 60), static_cast<int>(resto % 60));
  return text;
}

int64_t AhoraUtc() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace updater::release
