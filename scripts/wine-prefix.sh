# Sourced by scripts/test and scripts/with-wine: one fresh Wine prefix for a stage of Windows tests.
#   wine_prefix_start   makes the prefix in a temporary folder, exports WINEPREFIX (the variable
#                       every Windows test reads) and WINEDEBUG, and initialises it
#   wine_prefix_stop    stops that prefix's server and removes the prefix (safe to call twice)
#   wine_prefix_watch   (started by wine_prefix_start) restarts the prefix's server if it dies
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
  wine_prefix_watch &
  WINE_STAGE_WATCH=$!
}

# Wine's own processes (its loader or its server) of this prefix only: never a shell or ctest of
# the stage, which carry the same WINEPREFIX, nor another stage's prefix.
wine_prefix_pids() {
  local p
  for p in /proc/[0-9]*; do
    case "$(readlink "$p/exe" 2>/dev/null)" in */wine/*|*/wine|*/wine-preloader|*/wineserver*) ;; *) continue ;; esac
    tr '\0' '\n' 2>/dev/null <"$p/environ" | grep -qx "WINEPREFIX=$WINE_STAGE_PREFIX" && echo "${p#/proc/}"
  done
}

# Wine 8's server has been seen to crash under a heavily parallel stage. Its programs then never
# end, and one of them keeps a test's output open, so ctest would wait forever: end them, so the
# tests running fail (and get their second run), and start a server for the rest of the stage.
wine_prefix_watch() {
  local p alive
  while sleep 5; do
    alive=
    for p in $(wine_prefix_pids); do
      case "$(cat "/proc/$p/comm" 2>/dev/null)" in wineserver*) alive=1 ;; esac
    done
    [ -n "$alive" ] && continue
    [ -d "$WINE_STAGE_PREFIX" ] || return 0
    echo "wine-prefix: the server of $WINE_STAGE_PREFIX ended; its programs are stopped and it starts again" >&2
    for p in $(wine_prefix_pids); do kill -9 "$p" 2>/dev/null || true; done
    wineserver -p </dev/null >/dev/null 2>&1 || true
  done
}

wine_prefix_stop() {
  [ -n "${WINE_STAGE_PREFIX:-}" ] || return 0
  [ -n "${WINE_STAGE_WATCH:-}" ] && kill "$WINE_STAGE_WATCH" 2>/dev/null
  unset WINE_STAGE_WATCH
  WINEPREFIX=$WINE_STAGE_PREFIX wineserver -k >/dev/null 2>&1 || true
  # The server's socket folder is named for the prefix's device and inode; it outlives the server.
  local sock server
  if sock=$(stat -c 'server-%D' "$WINE_STAGE_PREFIX" 2>/dev/null); then
    sock="$sock-$(printf '%x' "$(stat -c %i "$WINE_STAGE_PREFIX")")"
    for server in "${TMPDIR:-/tmp}"/wine-*/"$sock" /tmp/wine-*/"$sock" /tmp/.wine-"$(id -u)"/"$sock"; do
      [ -d "$server" ] || continue
      rm -rf "$server"
      rmdir "$(dirname "$server")" 2>/dev/null || true
    done
  fi
  rm -rf "$WINE_STAGE_PREFIX"
  unset WINE_STAGE_PREFIX WINEPREFIX
}
