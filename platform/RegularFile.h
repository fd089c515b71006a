// Opening a file that must be a regular file. A FIFO, a device or a folder found under the name of
// a settings file, an archive, a journal or a package must never hold the updater in open() (a FIFO
// blocks there until a writer comes): the file is opened without blocking and checked first.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

// The outcome of OpenRegularFile.
struct RegularFileOpen {
  int fd = -1;          // the open descriptor (the caller closes it), or -1
  int error = 0;        // the open's errno (ENOENT: missing); 0 when it opened but was not regular
  std::string problem;  // on failure, why, in Spanish: "no existe", "es una tubería (FIFO), ..."
};

// Opens `path` with the open(2) `flags` (O_CLOEXEC and O_NOCTTY are added) without blocking, and
// keeps it only when it is a regular file; the descriptor then blocks again as usual.
RegularFileOpen OpenRegularFile(const std::filesystem::path& path, int flags, unsigned mode = 0666);

// Why an entry of the given st_mode is not a regular file: "es una carpeta, no un archivo normal".
std::string DescribeNotRegular(unsigned st_mode);

// True when `path` itself is a symbolic link (or, on Windows, any reparse point: a junction too),
// whatever it leads to; false when it is anything else or missing. Never throws.
bool IsLink(const std::filesystem::path& path);

enum class ReadResult { kRead, kMissing, kFailed };

// Reads the whole regular file `path` into `bytes`. kMissing when nothing of that name exists,
// kFailed (with the reason in *problem when given) when it is not a regular file or cannot be read.
ReadResult ReadRegularFile(const std::filesystem::path& path, std::string& bytes,
                           std::string* problem = nullptr);

}  // namespace platform
