// The updater's own leftovers of an interrupted run: temporaries that a crash or a kill left in
// the download folder, beside files a zip package was replacing, and beside Configs.ini.
#pragma once

#include <filesystem>

namespace updater {

// Removes the updater's own temporaries from the installation in `carpetaPrograma`: only files
// whose names have the forms the updater itself makes, never anything a player made. Links are
// not followed. Never throws: what cannot be removed stays for the next run.
// REQUIRES: the caller holds the installation's lock, so no other run is making them now.
void LimpiarTemporales(const std::filesystem::path& carpetaPrograma);

}  // namespace updater
