// Animation of one light: the start values a new light gets, and the fade-in and flicker steps that
// the manager's PreProcesar applies to every animated light.
#pragma once

#include <cstdint>

#include "engine/lights/Luz.h"

namespace orvane3 {

// Gives a light whose fields were filled from Crear's arguments its start values: Progreso and then
// Angulo from two draws of the library's generator (0 ... 0.5 each), the dimmed colour of an
// animated light ((channel >> 2) x 3, as present and reference colour) and its first step (t = 0).
void IniciarAnimacion(Luz& luz) noexcept;

// Advances an animated light by `DeltaTimeMS` milliseconds: fade-in while Progreso < 1 (range and
// brillo follow Progreso), then flicker (range, brillo and colour follow the phase Angulo).
// Returns true when the light is animated (every such step counts as a change), false otherwise
// (the light is left untouched).
bool AvanzarAnimacion(Luz& luz, float DeltaTimeMS) noexcept;

}  // namespace orvane3
