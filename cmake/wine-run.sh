#!/bin/sh
# wine-run.sh PREFIX PROGRAM [ARGS...]
# Runs a cross-built Windows program under Wine's 64-bit loader with the Wine
# prefix PREFIX, which is made (wineboot -i, some seconds) the first time it
# is used. Test programs started in parallel wait for one another here.
# Wine's own messages are off (WINEDEBUG=-all), and the .NET and HTML
# engines are not installed into the prefix (nothing here uses them). With
# KESVO_WINE_END=kill the prefix's Wine processes are ended after the program
# (the window runs, whose X server goes away).
set -eu
prefix="$1"
shift
export WINEPREFIX="$prefix" WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
mkdir -p "$(dirname "$prefix")"
flock "$prefix.lock" sh -c '
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1
    wineserver -w
  fi'
if [ "${KESVO_WINE_END:-}" != kill ]; then
  exec wine "$@"
fi
status=0
wine "$@" || status=$?
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
exit $status
