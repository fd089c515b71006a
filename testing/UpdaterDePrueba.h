// What the crash tests of the program's own replacement share with the stand-in for Updater.exe
// that they kill (UpdaterDePrueba.cpp): the steps it can be stopped at and its new version's mark.
#pragma once

namespace prueba {

// Values of VALDORIA_MATAR_EN, in the order a run meets them.
inline constexpr const char* kAntesDeReemplazar = "antes-de-reemplazar";      // the package's file written
inline constexpr const char* kDespuesDeReemplazar = "despues-de-reemplazar";  // and staged
inline constexpr const char* kCopiaHecha = "copia-hecha";                     // the finishing copy made
inline constexpr const char* kAntesDeRenombrar = "antes-de-renombrar";        // in the copy
inline constexpr const char* kDespuesDeRenombrar = "despues-de-renombrar";    // in the copy

// Appended to the stand-in's bytes, it makes the new version: trailing bytes do not stop a
// program from starting.
inline constexpr const char* kMarcaNueva = "VALDORIA-VERSION-NUEVA";

// The status of a stand-in that was stopped at its step.
inline constexpr unsigned long kMatado = 99;

}  // namespace prueba
