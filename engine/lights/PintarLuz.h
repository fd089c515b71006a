// Painting of one light into the client's colour array: the time-of-day window, the area of tiles
// and the four painting modes. The fast form must give the same bytes as the plain scalar one.
#pragma once

#include <cstdint>

#include "engine/lights/Luz.h"

namespace orvane3 {

// True when the light is lit at time of day `f`. A window with either end 0 is always lit; a window
// whose start is not below its end runs across the end of the day (equal ends: always lit).
bool LuzEncendida(const Luz& luz, uint8_t f) noexcept;

// Paints `luz` with time of day `f`: an unlit light restarts its fade-in (Progreso = 0) and paints
// nothing; a lit one is painted with PintarArea.
// REQUIRES: luz.Puntero addresses luz.Tamanio x luz.Tamanio colours (only inner tiles are touched).
void PintarLuz(Luz& luz, uint8_t f) noexcept;

// Paints the light's area (its bounding square clipped to the inner tiles) in the mode its `tipo`
// selects, ignoring the time of day. Bytes 0, 1, 2 of a tile may change; byte 3 (alpha) keeps its
// value. Uses the best form the processor has (chosen once).
// REQUIRES: as PintarLuz.
void PintarArea(const Luz& luz) noexcept;

// The straightforward one-tile-at-a-time form of PintarArea: the reference of the vector forms.
void PintarAreaEscalar(const Luz& luz) noexcept;

// The forms of PintarArea; every form gives the same bytes.
enum class FormaPintura { kEscalar, kSse2, kAvx2 };

// True when this build and processor can paint with `forma`.
bool FormaDisponible(FormaPintura forma) noexcept;

// PintarArea with the given form, or with the next simpler one when it is not available.
void PintarAreaCon(FormaPintura forma, const Luz& luz) noexcept;

}  // namespace orvane3
