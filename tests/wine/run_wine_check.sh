#!/usr/bin/env bash
# Runs the Win32 desktop check (a MinGW-w64 program) under Wine on a
# throwaway Xvfb, in a throwaway Wine prefix that lives only for this run.
#
# Usage: run_wine_check.sh PROGRAM.exe
# TESSERA_WINE_SCREEN sets the Xvfb screen (default 1280x800x24); the
# capture benchmark needs one that holds a 1920 x 1080 client area.
set -euo pipefail
exe=$1

wine=$(command -v wine64 || true)
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
wineserver=$(command -v wineserver || true)
[ -n "$wineserver" ] || wineserver=/usr/lib/wine/wineserver
for tool in "$wine" "$wineserver"; do
  if [ ! -x "$tool" ]; then
    echo "[wine-check] $tool not found: install wine64 (scripts/setup.sh does)" >&2
    exit 1
  fi
done

tmp=$(mktemp -d)
xvfb=
cleanup() {
  # Ends the wineserver of this prefix only, then the X server.
  WINEPREFIX="$tmp/prefix" "$wineserver" -k 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  [ -z "$xvfb" ] || wait "$xvfb" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# -displayfd: Xvfb picks a free display and writes its number once it accepts
# connections.
Xvfb -displayfd 3 -screen 0 "${TESSERA_WINE_SCREEN:-1280x800x24}" -nolisten tcp 3>"$tmp/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$tmp/display" ] && break
  sleep 0.1
done
if [ ! -s "$tmp/display" ]; then
  echo "[wine-check] Xvfb did not start" >&2
  exit 1
fi

export DISPLAY=":$(head -n1 "$tmp/display")"
export WINEPREFIX="$tmp/prefix"
export WINEDEBUG=-all
# No Mono or Gecko: the first start would offer to download them.
export WINEDLLOVERRIDES="mscoree=;mshtml="
"$wine" wineboot --init >/dev/null 2>&1
"$wineserver" -w
timeout 120 "$wine" "$exe"
