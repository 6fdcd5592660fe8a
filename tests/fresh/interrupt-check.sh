#!/usr/bin/env bash
# Interrupts a fresh check once its fresh system has its mounts and runs a process inside
# (`make play-deps`), and shows that nothing is left mounted or running and that its folder is
# gone. Needs root and the mirror, like the check; takes a few minutes, not a whole run.
#
#   tests/fresh/interrupt-check.sh [INT|TERM|KILL]
#
# INT goes to the check's whole process group, as Ctrl+C does; KILL goes to the check's script
# alone, whose namespaces must still end with it.
set -euo pipefail

readonly source_dir=$(cd "$(dirname "$0")/../.." && pwd)
readonly signal=${1:-INT}
out_dir=$(mktemp -d /tmp/flightsim-interrupt-check.XXXXXX)
trap 'rm -rf "$out_dir"' EXIT

say() { echo "interrupt-check: $*" >&2; }
fail() {
  say "FAILED: $*"
  kill -TERM -- "-$check_pid" 2>/dev/null || true # the check ends with this test, whatever happened
  exit 1
}

[ "$(id -u)" = 0 ] || { say "needs root, as the fresh check does"; exit 2; }

# Its own session and process group, so that the signal reaches the check and nothing else.
FRESH_CHECK_OUT=$out_dir setsid bash "$source_dir/tests/fresh/fresh-check.sh" >"$out_dir/check.out" 2>&1 &
check_pid=$!

# The namespace's first process: the check's grandchild, `bash fresh-check.sh --inside ROOT ...`.
inner_pid= root=
for _ in $(seq 1200); do
  kill -0 "$check_pid" 2>/dev/null || { cat "$out_dir/check.out" >&2; fail "the check ended by itself"; }
  if [ -z "$inner_pid" ]; then
    for pid in $(pgrep -f -- "fresh-check.sh --inside" || true); do
      args=$(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" || true)
      # Ours: in this check's session, and process 1 of its namespace (not a subshell of it).
      if [ "$(ps -o sid= -p "$pid" | tr -d ' ')" = "$check_pid" ] &&
        [ "$(awk '/^NSpid:/ {print $NF}' "/proc/$pid/status" 2>/dev/null)" = 1 ]; then
        inner_pid=$pid
        root=$(echo "$args" | awk '{print $4}')
      fi
    done
  fi
  if [ -n "$root" ] && [ -f "$out_dir/play-deps.log" ]; then
    inside=$(for link in /proc/[0-9]*/root; do
      [ "$(readlink "$link" 2>/dev/null)" = "$root" ] && echo "${link//[^0-9]/}"
    done | head -n 1 || true)
    [ -n "$inside" ] && break
  fi
  sleep 0.5
done
[ -n "${inside:-}" ] || fail "no process ever ran inside the fresh system"
mounts=$(grep -c " $root/" "/proc/$inner_pid/mountinfo" || true)
say "fresh system $root: $mounts mounts, process $inside ($(cat "/proc/$inside/comm")) inside; SIG$signal"
[ "$mounts" -ge 6 ] || fail "expected the bind mounts inside the namespace, saw $mounts"

if [ "$signal" = KILL ]; then
  kill -KILL "$check_pid"
else
  kill "-$signal" -- "-$check_pid"
fi
wait "$check_pid" || true
for _ in $(seq 60); do
  left=$(for link in /proc/[0-9]*/root; do
    [ "$(readlink "$link" 2>/dev/null)" = "$root" ] && echo "${link//[^0-9]/}"
  done || true)
  [ -z "$left" ] && ! kill -0 "$inner_pid" 2>/dev/null && break
  sleep 0.5
done
[ -z "$left" ] || fail "still running inside $root: $(ps -o pid=,comm= -p "$(echo $left | tr ' ' ,)")"
! kill -0 "$inner_pid" 2>/dev/null || fail "the namespace's first process $inner_pid still runs"
held=$(grep -l " $root" /proc/[0-9]*/mountinfo 2>/dev/null || true)
[ -z "$held" ] || fail "mounts under $root are still held by: $held"
findmnt -rn -o TARGET | grep -q "^$root" && fail "$root is mounted on the host"
for _ in $(seq 60); do [ -e "$root" ] || break; sleep 0.5; done
[ ! -e "$root" ] || fail "$root was not removed"
say "passed: after SIG$signal nothing runs inside and nothing is mounted"
tail -n 3 "$out_dir/check.out" >&2
