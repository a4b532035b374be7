#!/bin/sh
# wine32-run.sh PREFIX PROGRAM [ARGS...]
# Runs a cross-built 32-bit Windows program under 32-bit Wine in the i386
# chroot that scripts/setup-x86-runner makes ($KESVO_X86_RUNNER,
# /var/cache/kesvo-x86-runner by default), its i386 programs executed by
# qemu-i386 through binfmt_misc. PREFIX is the Wine prefix, made on first use
# (wineboot -i) as wine-run.sh does; PROGRAM is a path on the host.
#
# Everything runs in a mount namespace of its own (unshare -m): the chroot's
# /proc, /dev, the X server sockets and the host directories the program
# needs (its own, the current one, the prefix's) are mounted there only and
# vanish with the run. The binfmt_misc entry is shared by the runs in
# progress: the first registers it, the last one out removes it (a shared
# lock held by every run, an exclusive one around registering and removing).
# With KESVO_WINE_END=kill the prefix's Wine processes are ended after the
# program (the window runs, whose X server goes away). Needs root.
set -euf
here="$(cd "$(dirname "$0")" && pwd)"
runner="${KESVO_X86_RUNNER:-/var/cache/kesvo-x86-runner}"
binfmt=kesvo-i386
locks=/run/lock

if [ "${KESVO_X86_NAMESPACE:-}" != "$$" ]; then
  if [ ! -f "$runner/ready" ]; then
    echo "wine32-run.sh: no 32-bit runner in $runner (bash scripts/setup makes it)" >&2
    exit 1
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "wine32-run.sh: running the i386 chroot needs root" >&2
    exit 1
  fi
  # exec keeps the process id, so the marker names this very process.
  exec env KESVO_X86_NAMESPACE=$$ unshare -m --propagation private sh "$here/wine32-run.sh" "$@"
fi
unset KESVO_X86_NAMESPACE

prefix="$1"
shift
program="$1"
shift
case "$prefix" in /*) ;; *) prefix="$PWD/$prefix" ;; esac
case "$program" in /*) ;; *) [ -e "$program" ] && program="$PWD/$program" ;; esac
root="$runner/root"

# binfmt_misc: i386 ELF executables and shared objects run by qemu-i386,
# which is opened once at registration (F) so that it works inside the
# chroot, with the credentials of the program (P keeps argv[0]). The file
# system is mounted here unless the host has it mounted already.
if [ ! -e /proc/sys/fs/binfmt_misc/register ]; then
  mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
fi
exec 8>"$locks/kesvo-x86-runner.users" 7>"$locks/kesvo-x86-runner.binfmt"
flock -x 7
# The first run in registers the entry afresh, whatever else is registered:
# the kernel asks the newest entry first, so an older handler of i386
# programs (one the chroot cannot run, or an emulator that hangs Wine) does
# not take the programs, and an entry a killed run left behind is renewed.
# Later runs use the entry while it is there.
if flock -x -n 8 || [ ! -e "/proc/sys/fs/binfmt_misc/$binfmt" ]; then
  if [ -e "/proc/sys/fs/binfmt_misc/$binfmt" ]; then
    echo -1 >"/proc/sys/fs/binfmt_misc/$binfmt"
  fi
  printf ':%s:M::\\x7fELF\\x01\\x01\\x01\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x02\\x00\\x03\\x00:\\xff\\xff\\xff\\xff\\xff\\xfe\\xfe\\x00\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xfe\\xff\\xff\\xff:%s:PF\n' \
    "$binfmt" "$runner/qemu-i386" >/proc/sys/fs/binfmt_misc/register
fi
flock -s 8
flock -u 7
release() {
  flock -x 7
  if flock -x -n 8; then
    echo -1 >"/proc/sys/fs/binfmt_misc/$binfmt" 2>/dev/null || true
  fi
  flock -u 7
}
trap release EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
if [ -d /tmp/.X11-unix ]; then
  mkdir -p "$root/tmp/.X11-unix"
  mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
fi
# The host directories the program works in, at the same paths inside (not
# / nor /tmp itself, whose place in the chroot holds Wine's server sockets).
mkdir -p "$(dirname "$prefix")"
programdir=
case "$program" in /*) programdir="$(dirname "$program")" ;; esac
for dir in "$(dirname "$prefix")" "$PWD" $programdir; do
  case "$dir" in / | /tmp) continue ;; esac
  [ -d "$dir" ] || continue
  mkdir -p "$root$dir"
  mount --bind "$dir" "$root$dir"
done

# Runs a command in the chroot with a clean environment: Wine's settings, the
# display, a UTF-8 locale (file names outside ASCII need it), and the
# program's own KESVO_* and GTEST_* settings (those whose values have no
# blanks: the environment goes through the shell's word splitting). The
# locks stay with this script: a Wine server that outlives the run must not
# hold them.
chroot="$(command -v chroot)"
in_chroot() {
  env -i $(env | grep -E '^(KESVO|GTEST)_[A-Za-z0-9_]*=[^[:space:]]*$' | grep -v '^KESVO_X86_' | tr '\n' ' ') \
    "$chroot" "$root" /usr/bin/env PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 \
    WINEPREFIX="$prefix" WINEDEBUG="${WINEDEBUG:--all}" \
    WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}" ${DISPLAY:+DISPLAY="$DISPLAY"} \
    sh -c 'cd "$1" && shift && exec "$@"' sh "$PWD" "$@" 7>&- 8>&-
}

# The prefix is made once; runs started together wait for one another.
(
  flock 6
  if [ ! -f "$prefix/system.reg" ]; then
    in_chroot wineboot -i >/dev/null 2>&1
    in_chroot wineserver -w
  fi
) 6>"$prefix.lock"

status=0
in_chroot wine "$program" "$@" || status=$?
if [ "${KESVO_WINE_END:-}" = kill ]; then
  in_chroot wineserver -k 2>/dev/null || true
  in_chroot wineserver -w 2>/dev/null || true
fi
exit $status
