// For tests: the record that a download keeps beside its partial file (TMP/.NAME.part-info), so
// that a test can lay out what an interrupted earlier run left.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::test {

inline std::string PartialRecordText(std::string_view url, std::string_view validator, uint64_t length) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : url) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return "valdoria-descarga-parcial 1\nurl " + hex + "\nvalidador " + std::string(validator) + "\nlargo " +
         std::to_string(length) + "\n";
}

}  // namespace platform::test
