#!/bin/sh
# wine32_run_start.sh RUNNER PREFIX PROGRAM
# The start of the 32-bit runner (RUNNER, cmake/wine32-run.sh) in both
# states a host can be in: binfmt_misc not mounted, and mounted with an entry
# of someone else's registered (for files no program here has, so that it
# disturbs nothing while the test runs). Each case starts the runner in a
# mount namespace of its own, prepared so; PROGRAM (KesvoPlan.exe without
# arguments) must run and end as it does, with its usage and status 2, and
# the other entry must be left as it was. Needs root, as the runner does.
set -u
runner="$1"
prefix="$2"
program="$3"
binfmt=/proc/sys/fs/binfmt_misc
other="kesvo-runner-test-$$"
failures=0

# run_case NAME SETUP [CHECK]: SETUP prepares the namespace, CHECK runs there
# after the runner and sets status to 98 on a fault (shell commands; the
# entries of binfmt_misc go when its last mount does, so the check runs
# while the namespace still has it mounted).
run_case() {
  output="$(unshare -m --propagation private sh -c "$2"'
    sh "$0" "$@"
    status=$?
    '"${3:-}"'
    exit $status' "$runner" "$prefix" "$program" 2>&1)"
  status=$?
  if [ "$status" -eq 2 ] && printf '%s\n' "$output" | grep -q '^usage: KesvoPlan'; then
    echo "ok: $1"
  else
    echo "FAILED: $1: status $status (2 expected), output:"
    printf '%s\n' "$output" | tail -n 20
    failures=$((failures + 1))
  fi
}

run_case "binfmt_misc not mounted" \
  "if [ -e $binfmt/register ]; then umount $binfmt || exit 99; fi"
run_case "binfmt_misc mounted, another entry registered" \
  "set -e; [ -e $binfmt/register ] || mount -t binfmt_misc binfmt_misc $binfmt
   echo ':$other:E::kesvo-runner-test::/bin/false:' >$binfmt/register; set +e" \
  "if [ -e $binfmt/$other ]; then echo -1 >$binfmt/$other; else echo 'the other entry is gone'; status=98; fi"
[ "$failures" -eq 0 ]
