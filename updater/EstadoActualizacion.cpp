/*
 * Gives checked access to the update table, turning the numbering from 1 into the array's index
 * from 0.
 */
#include "updater/EstadoActualizacion.h"

#include "updater/ErrorActualizacion.h"

namespace updater {

Actualizacion& EstadoActualizacion::Actualizaciones(int n) {
  // Reuses the const overload's range check; casting const away is allowed because this object is
  // not const here.
  return const_cast<Actualizacion&>(static_cast<const EstadoActualizacion&>(*this).Actualizaciones(n));
}

const Actualizacion& EstadoActualizacion::Actualizaciones(int n) const {
  if (n < 1 || n > MaxActualizaciones) {
    throw ErrorActualizacion("La actualización " + std::to_string(n) +
                             " no existe: la tabla de actualizaciones va de 1 a " +
                             std::to_string(MaxActualizaciones) + ".");
  }
  return tabla_[static_cast<size_t>(n - 1)];
}

}  // namespace updater
