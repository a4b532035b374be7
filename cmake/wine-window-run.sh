#!/bin/sh
# wine-window-run.sh RUNNER PREFIX PROGRAM [ARGS...]
# Runs a cross-built Windows program that opens windows under Wine, on an
# Xvfb server of its own, with a Wine prefix of its own, through RUNNER
# (wine-run.sh, or wine32-run.sh for 32-bit programs; it makes the prefix on
# first use). The prefix's Wine processes end before the server does, so
# nothing is left holding a display that is gone. Fails, never skips, when
# Xvfb is missing.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
runner="$here/$1"
prefix="$2"
shift 2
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
  sh "$runner" "$prefix" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null &&
    touch "$prefix/.unmanaged-windows"
fi
KESVO_WINE_END=kill sh "$runner" "$prefix" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$work"
exit $status
