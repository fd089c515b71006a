// The `vdr` tool for the people who prepare resource updates: lists, extracts and checks the
// entries of a resource archive, settles a pending journal, and patches a file in with the
// updater's own code. `list`, `extract` and `check` never write to the archive.
#pragma once

#include <ostream>
#include <span>
#include <string_view>

#include "platform/os/FileAccess.h"

namespace updater {

// Runs the command in `args` (without the program's name). Writes its results to `salida` and
// its errors and warnings to `errores`. Returns the exit status: 0 done (for check: consistent),
// 1 failed (for check: something is wrong), 2 wrong usage.
int EjecutarVdr(std::span<const std::string_view> args, std::ostream& salida,
                std::ostream& errores, platform::FileAccess& fs);

}  // namespace updater
