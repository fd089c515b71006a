# Sourced by scripts/test and scripts/with-wine: one fresh Wine prefix for a stage of Windows tests.
#   wine_prefix_start   makes the prefix in a temporary folder, exports WINEPREFIX (the variable
#                       every Windows test reads) and WINEDEBUG, and initialises it
#   wine_prefix_stop    stops that prefix's server and removes the prefix (safe to call twice)
# A cold prefix takes 15-22 s and about 600 MB, so a stage shares one.

wine_prefix_start() {
  WINE_STAGE_PREFIX=$(mktemp -d "${TMPDIR:-/tmp}/valdoria-wine.XXXXXX")
  export WINEPREFIX=$WINE_STAGE_PREFIX WINEDEBUG=-all
  # No Mono or Gecko installers: the tests need neither, and there is no network to fetch them.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  # The prefix is ready only once its first server has ended: wineboot returns while the setup of
  # the prefix still runs, and tests started then see keys vanish as it finishes.
  wineboot -i </dev/null >/dev/null 2>&1
  wineserver -w
  # Then a server that stays until wine_prefix_stop, and Wine's services started by a program of
  # ours with no output: otherwise an idle prefix's server exits, and the next test starts it and
  # the services anew holding that test's output open, so that whoever reads it (ctest | tee)
  # never sees its end.
  wineserver -p </dev/null >/dev/null 2>&1
  wine cmd /c exit </dev/null >/dev/null 2>&1
}

wine_prefix_stop() {
  [ -n "${WINE_STAGE_PREFIX:-}" ] || return 0
  WINEPREFIX=$WINE_STAGE_PREFIX wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WINE_STAGE_PREFIX"
  unset WINE_STAGE_PREFIX WINEPREFIX
}
