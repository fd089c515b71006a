#!/bin/sh
# The DLL's registration as a Windows installer makes it, checked in the registry it lands in:
#   registro.sh register Z:\path\Orvane3.dll     regsvr32, then every key read back
#   registro.sh unregister Z:\path\Orvane3.dll   regsvr32 /u, then the keys must be gone
# Runs in the Wine prefix of $WINEPREFIX (the test stage's own).
set -u
[ -n "${WINEPREFIX:-}" ] || { echo "registro.sh: WINEPREFIX is not set: run the Windows tests through scripts/with-wine"; exit 1; }
# A Wine service that one of these commands starts inherits its output: were that ctest's pipe (or
# a command substitution's), it would be held open after the script ended and the stage would wait
# for ever. So the script writes to a file, shows it at its end, and reads queries from files.
if [ -z "${REGISTRO_SALIDA:-}" ]; then
  REGISTRO_SALIDA=$(mktemp) || exit 1
  export REGISTRO_SALIDA
  sh "$0" "$@" >"$REGISTRO_SALIDA" 2>&1 </dev/null
  rc=$?
  cat "$REGISTRO_SALIDA"
  rm -f "$REGISTRO_SALIDA" "$REGISTRO_SALIDA.consulta"
  exit $rc
fi
mode=$1 dll=$2
# The registry holds the path as Windows writes it.
path=$(printf '%s' "$dll" | tr '/' '\\')
wine=${WINE:-wine}
failures=0
fail() { printf 'FALLO: %s\n' "$*"; failures=$((failures + 1)); }

# value KEY NAME EXPECTED: the value (NAME empty for the default) is EXPECTED.
# A loaded machine sometimes loses a `wine reg` run's output: a query that gives none is asked again.
query() {
  for attempt in 1 2 3; do
    if [ -z "$2" ]; then "$wine" reg query "$1" /ve; else "$wine" reg query "$1" /v "$2"; fi \
      >"$REGISTRO_SALIDA.consulta" 2>/dev/null
    out=$(cat "$REGISTRO_SALIDA.consulta")
    [ -n "$out" ] && break
  done
  printf '%s\n' "$out"
}
value() {
  got=$(query "$1" "$2" | tr -d '\r' | sed -n 's/^ *[^ ].*REG_SZ *//p' | head -n 1)
  [ "$got" = "$3" ] || fail "$1 [$2] = '$got', expected '$3'"
}
absent() { "$wine" reg query "$1" >/dev/null 2>&1 && fail "$1 is still there"; }

appid='{964641E2-40CE-43AA-959C-4799D79EC141}'
lib='{C7EB1635-D413-4380-A6E2-3363151A96C1}'
terreno='{535A0510-97AF-4477-83EA-9DEE100CF91E}'
luces='{14A4AD82-E828-497D-9FDC-2050D060619A}'
root='HKEY_CLASSES_ROOT'

case $mode in
register)
  "$wine" regsvr32 /s "$dll" || fail "regsvr32 failed"
  # Twice leaves the same keys as once; a subkey added under a class's key does not survive.
  "$wine" reg add "$root\\CLSID\\$terreno\\Extra" /f >/dev/null 2>&1
  "$wine" regsvr32 /s "$dll" || fail "second regsvr32 failed"
  absent "$root\\CLSID\\$terreno\\Extra"
  value "$root\\AppID\\$appid" "" "Orvane3"
  value "$root\\AppID\\Orvane3.DLL" AppID "$appid"
  for c in "Terreno $terreno" "LucesManager $luces"; do
    set -- $c
    value "$root\\Orvane3.$1.1" "" "$1 Class"
    value "$root\\Orvane3.$1.1\\CLSID" "" "$2"
    value "$root\\Orvane3.$1" "" "$1 Class"
    value "$root\\Orvane3.$1\\CLSID" "" "$2"
    value "$root\\Orvane3.$1\\CurVer" "" "Orvane3.$1.1"
    key="$root\\CLSID\\$2"
    value "$key" "" "$1 Class"
    value "$key" AppID "$appid"
    value "$key\\ProgID" "" "Orvane3.$1.1"
    value "$key\\VersionIndependentProgID" "" "Orvane3.$1"
    "$wine" reg query "$key\\Programmable" >/dev/null 2>&1 || fail "$key\\Programmable missing"
    value "$key\\InprocServer32" "" "$path"
    value "$key\\InprocServer32" ThreadingModel "Apartment"
    value "$key\\TypeLib" "" "$lib"
  done
  value "$root\\TypeLib\\$lib\\1.0" "" "Biblioteca de tipos Orvane3 1.0"
  value "$root\\TypeLib\\$lib\\1.0\\409\\win32" "" "$path"
  # The universal marshaller and LoadRegTypeLib of other locales look under the neutral one.
  value "$root\\TypeLib\\$lib\\1.0\\0\\win32" "" "$path"
  ;;
unregister)
  "$wine" regsvr32 /u /s "$dll" || fail "regsvr32 /u failed"
  "$wine" regsvr32 /u /s "$dll" || fail "a second regsvr32 /u failed"
  for k in "AppID\\$appid" "AppID\\Orvane3.DLL" "Orvane3.Terreno" "Orvane3.Terreno.1" "Orvane3.LucesManager" \
           "Orvane3.LucesManager.1" "CLSID\\$terreno" "CLSID\\$luces" "TypeLib\\$lib"; do
    absent "$root\\$k"
  done
  "$wine" reg query "$root\\CLSID" >/dev/null 2>&1 || fail "the root CLSID went with the classes"
  ;;
*) echo "uso: registro.sh register|unregister DLL"; exit 2 ;;
esac
[ "$failures" -eq 0 ] && echo OK
[ "$failures" -eq 0 ]
