#!/bin/sh
# The client scenario run against libOrvane3.so (Linux build) and against the registered
# Orvane3.dll under Wine must print the same bits.
#   compara_escenario.sh LINUX_ESCENARIO LIBORVANE3_SO WINDOWS_ESCENARIO_EXE
set -u
[ -n "${WINEPREFIX:-}" ] || { echo "compara_escenario.sh: WINEPREFIX is not set: run the Windows tests through scripts/with-wine"; exit 1; }
linux=$1 so=$2 exe=$3
for f in "$linux" "$so"; do
  [ -e "$f" ] || { echo "compara_escenario.sh: $f is missing: build the Linux build first (cmake --build build)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$linux" "$so" >"$work/linux.txt" || { echo "FALLO: the Linux scenario failed"; exit 1; }
"${WINE:-wine}" "$exe" >"$work/windows.txt" || { echo "FALLO: the Windows scenario failed"; exit 1; }
[ -s "$work/linux.txt" ] || { echo "FALLO: the Linux scenario printed nothing"; exit 1; }
if ! cmp -s "$work/linux.txt" "$work/windows.txt"; then
  echo "FALLO: the two builds differ:"
  diff "$work/linux.txt" "$work/windows.txt" | head -n 20
  exit 1
fi
echo "OK: $(wc -l <"$work/linux.txt") lines equal"
