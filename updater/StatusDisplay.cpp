/*
 * Turns progress figures into label texts without clamping: 40 and 310 give "40%" and "Velocidad:
 * 310 kb/s".
 */
#include "updater/StatusDisplay.h"

namespace updater {

std::string TextoPorcentaje(int32_t percent) { return std::to_string(percent) + "%"; }

std::string TextoVelocidad(int64_t kilobytes_per_second) {
  return "Velocidad: " + std::to_string(kilobytes_per_second) + " kb/s";
}

}  // namespace updater
