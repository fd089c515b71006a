/*
 * Builds Error objects with a code and a Spanish sentence. The functions return the error and
 * leave throwing to the caller. Arguments are sentence fragments without a final stop, since one
 * is appended here.
 */
#include "platform/ui/Error.h"

namespace caption {

Error OverflowError(std::string_view what) {
  return Error(ErrorCode::kOverflow, "Desbordamiento: " + std::string(what) + ".");
}

Error TypeMismatchError(std::string_view key, std::string_view expected) {
  return Error(ErrorCode::kTypeMismatch, "No coinciden los tipos: la propiedad \"" +
                                             std::string(key) + "\" debe ser " +
                                             std::string(expected) + ".");
}

Error InvalidValueError(std::string_view what) {
  return Error(ErrorCode::kInvalidPropertyValue,
               "El valor de la propiedad no es válido: " + std::string(what) + ".");
}

}  // namespace caption
