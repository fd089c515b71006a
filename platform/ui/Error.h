// The one error kind of the control: a failure of a surface operation, a container service or a
// value conversion. It carries the classic runtime error number and a clear Spanish description.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace caption {

enum class ErrorCode : int32_t {
  kOverflow = 6,
  kDivisionByZero = 11,
  kTypeMismatch = 13,
  kInvalidPropertyValue = 380,
  kSyntax = 1000,  // a text form that cannot be read
};

class Error : public std::runtime_error {
 public:
  Error(ErrorCode code, const std::string& description)
      : std::runtime_error(description), code_(code) {}
  ErrorCode code() const noexcept { return code_; }

 private:
  ErrorCode code_;
};

// "Desbordamiento" with what did not fit.
Error OverflowError(std::string_view what);
// "No coinciden los tipos" for a stored value of the wrong kind under `key`.
Error TypeMismatchError(std::string_view key, std::string_view expected);
// "El valor de la propiedad no es válido" with the reason.
Error InvalidValueError(std::string_view what);

}  // namespace caption
