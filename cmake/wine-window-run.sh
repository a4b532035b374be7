#!/bin/sh
# wine-window-run.sh PREFIX PROGRAM [ARGS...]
# Runs a cross-built Windows program that opens windows under Wine, on an
# Xvfb server of its own, with a Wine prefix of its own (made on first use by
# wine-run.sh). The prefix's Wine processes end before the server does, so
# nothing is left holding a display that is gone. Fails, never skips, when
# Xvfb is missing.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
prefix="$1"
shift
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "wine-window-run.sh: Xvfb is needed for the window tests and was not found (scripts/setup installs it)" >&2
  exit 1
fi
work="$(mktemp -d)"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/log" 2>&1 &
server=$!
waited=0
while [ ! -s "$work/display" ]; do
  if ! kill -0 "$server" 2>/dev/null || [ "$waited" -ge 100 ]; then
    echo "wine-window-run.sh: Xvfb did not start:" >&2
    cat "$work/log" >&2
    kill "$server" 2>/dev/null
    rm -rf "$work"
    exit 1
  fi
  sleep 0.1
  waited=$((waited + 1))
done
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY
# Windows of this prefix are not handed to a window manager: there is none,
# and Wine would wait for one on every hide.
if [ ! -f "$prefix/.unmanaged-windows" ]; then
  sh "$here/wine-run.sh" "$prefix" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null &&
    touch "$prefix/.unmanaged-windows"
fi
sh "$here/wine-run.sh" "$prefix" "$@"
status=$?
WINEPREFIX="$prefix" wineserver -k 2>/dev/null
WINEPREFIX="$prefix" wineserver -w 2>/dev/null
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$work"
exit $status
