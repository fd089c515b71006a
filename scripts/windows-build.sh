# Sourced by the scripts that cross-build for Windows.
#   configure_windows_build DIR [CMAKE OPTIONS...]
# configures DIR as a 32-bit Windows build. The toolchain file is named only when DIR has none yet:
# CMake reads it at the first configure and warns that a toolchain given again goes unused.
configure_windows_build() {
  local dir=$1
  shift
  local toolchain=()
  grep -qs '^CMAKE_TOOLCHAIN_FILE:' "$dir/CMakeCache.txt" || toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake)
  cmake -S . -B "$dir" -G Ninja "${toolchain[@]}" "$@" >/dev/null
}
