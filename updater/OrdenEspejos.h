// The order in which this installation tries the mirrors after the list's host: drawn at random
// once and kept in TMP/.espejos, so that the players spread over the mirrors and each keeps to the
// same one from run to run (its partial downloads included).
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace updater {

// The name of the kept order in the download folder.
inline constexpr std::string_view kArchivoEspejos = ".espejos";

// The kept order of the download folder's TMP/.espejos, for the mirrors `espejos` of the
// settings: those already kept stay in their order, the others are put in at places drawn at
// random (`azar(n)` draws a number from 0 to n - 1), and mirrors no longer set are dropped; the
// file is rewritten when that changes it. Never throws: when the file cannot be read or written
// (no download folder, a read-only one) the order is drawn again for this run only.
// REQUIRES: the caller holds the installation's lock.
std::vector<std::string> OrdenDeEspejos(const std::filesystem::path& carpetaPrograma,
                                        const std::vector<std::string>& espejos,
                                        const std::function<size_t(size_t)>& azar = {});

}  // namespace updater
