#!/usr/bin/env bash
# The README's two commands on a fresh Debian 12 minbase system, as root:
#   make run   (in a window on an Xvfb of this check's own; SIGTERM once the title shows)
#   make test  (whole)
# The commit under test is the source tree's HEAD. Wall times, packages, download and disk
# sizes go to build/fresh-check/record.json; each step's log goes beside it.
#
# The fresh system lives in a mktemp folder under /var/tmp, outside the source tree, and
# everything runs in a mount and PID namespace of its own: the bind mounts and every process
# end with the namespace, whatever way the check ends (a failed step, Ctrl+C, SIGKILL).
#
# Environment: FRESH_CHECK_OUT (instead of build/fresh-check), FRESH_CHECK_MIRROR (a Debian mirror, default the host's), JOBS (passed to make),
# FRESH_CHECK_KEEP=1 keeps the fresh system's folder for a look after the run.
set -euo pipefail

readonly source_dir=$(cd "$(dirname "$0")/../.." && pwd)
readonly out_dir=${FRESH_CHECK_OUT:-$source_dir/build/fresh-check}
readonly self=$source_dir/tests/fresh/fresh-check.sh
readonly step_tail_lines=40

say() { echo "fresh-check: $*" >&2; }

if [ "$(id -u)" != 0 ]; then
  say "needs root (debootstrap, chroot and mounts): run it as root, e.g. sudo make fresh-check"
  exit 2
fi

# ---------------------------------------------------------------------------------------------
# On the host: choose the folder, enter the namespaces, remove the folder afterwards.
if [ "${1:-}" != --inside ]; then
  for tool in debootstrap unshare setpriv chroot Xvfb xdotool import git python3 findmnt; do
    command -v "$tool" >/dev/null || { say "$tool is missing (make fresh-check installs it)"; exit 2; }
  done
  commit=$(git -C "$source_dir" rev-parse HEAD)
  if [ -n "$(git -C "$source_dir" status --porcelain --untracked-files=no)" ]; then
    say "the source tree has uncommitted changes: checking commit $commit without them"
  fi
  mkdir -p "$out_dir"
  rm -f "$out_dir"/*.log "$out_dir"/record.json "$out_dir"/steps.tsv
  root=$(mktemp -d /var/tmp/flightsim-fresh-check.XXXXXX)
  chmod 755 "$root" # a system's root folder: apt's own user must reach its lists
  remove_root() {
    # Mounts exist only inside the namespace, which has ended; check anyway before deleting.
    [ -e "$root" ] || return 0
    if findmnt -rn -o TARGET | grep -q "^$root/"; then
      say "something is still mounted under $root: left in place"
    elif [ "${FRESH_CHECK_KEEP:-0}" = 1 ]; then
      say "fresh system kept in $root"
    else
      rm -rf --one-file-system "$root"
    fi
  }
  trap remove_root EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  # --pdeathsig: unshare is killed if this script is; --kill-child: the namespace's first
  # process then gets SIGTERM (and its trap cleans up), or dies with the namespace on SIGKILL.
  status=0
  setpriv --pdeathsig KILL \
    unshare --mount --pid --fork --mount-proc --propagation private --kill-child=SIGTERM \
    bash "$self" --inside "$root" "$commit" || status=$?
  exit "$status"
fi

# ---------------------------------------------------------------------------------------------
# Inside the namespaces (this shell is their first process: when it ends, they end).
readonly root=$2 commit=$3
readonly steps_file=$out_dir/steps.tsv
xvfb_pid=
make_pid=

cleanup() {
  local status=$?
  trap - EXIT INT TERM
  # kill -1 from a PID namespace's first process reaches every other process in it.
  kill -TERM -1 2>/dev/null || true
  sleep 1
  kill -KILL -1 2>/dev/null || true
  wait 2>/dev/null || true
  findmnt -rn -o TARGET | grep "^$root/" | sort -r | while read -r target; do
    umount -l "$target" || say "could not unmount $target"
  done
  # Removed here too, so that it goes even when the script outside was killed.
  if [ "${FRESH_CHECK_KEEP:-0}" != 1 ] && ! findmnt -rn -o TARGET | grep -q "^$root/"; then
    rm -rf --one-file-system "$root"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

now() { date +%s.%N; }

# record KEY VALUE: one line of the record (written out as JSON at the end).
record() { printf '%s\t%s\n' "$1" "$2" >>"$steps_file"; }

# The fresh system's package count, its .deb downloads so far, and its size on disk.
record_sizes() {
  local when=$1
  record "$when.packages" "$(chroot "$root" dpkg-query -W -f='${Status}\n' | grep -c 'install ok installed')"
  record "$when.download_bytes" "$(find "$root/var/cache/apt/archives" -name '*.deb' -printf '%s\n' | awk '{s+=$1} END {print s+0}')"
  record "$when.disk_bytes" "$(du -sxb "$root" | cut -f1)"
}

# fail STEP LOG: the step's last lines, not the whole log.
fail() {
  say "step '$1' failed; its last $step_tail_lines lines (whole log: $2):"
  tail -n "$step_tail_lines" "$2" | sed 's/^/  | /' >&2
  exit 1
}

# in_fresh COMMAND: COMMAND as root in the fresh system's clone, with a clean environment (the
# X display only for make run: the tests start X servers of their own).
in_fresh() {
  local env=(HOME=/root LANG=C.UTF-8 TERM=dumb
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
  [ "$1" = "make run" ] && env+=(DISPLAY=":$display")
  local name
  for name in http_proxy https_proxy no_proxy HTTP_PROXY HTTPS_PROXY NO_PROXY JOBS; do
    [ -n "${!name:-}" ] && env+=("$name=${!name}")
  done
  [ -n "${NODE_EXTRA_CA_CERTS:-}" ] && env+=(NODE_EXTRA_CA_CERTS=/usr/local/share/host-node-extra-ca.pem)
  chroot "$root" /usr/bin/env -i "${env[@]}" bash -c "cd /root/flightsim && $1"
}

# step NAME COMMAND: runs COMMAND in the fresh system, timed, its output to NAME.log.
step() {
  local name=$1 log=$out_dir/$1.log start
  say "$name ..."
  start=$(now)
  in_fresh "$2" >"$log" 2>&1 </dev/null || fail "$name" "$log"
  record "$name.seconds" "$(python3 -c "print($(now) - $start)")"
  record_sizes "$name"
}

# The host's Debian mirror, read from its apt sources (bookworm's main suite).
host_mirror() {
  apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 2>/dev/null |
    awk '$2 == "bookworm" {print $1; exit}'
}

# A private socket folder for the X server: its socket goes with the namespace. (Not all of
# /tmp: the output folder may be there.)
mkdir -p /tmp/.X11-unix
mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix
display=$((100 + RANDOM % 800))
while grep -q "@/tmp/.X11-unix/X$display\$" /proc/net/unix; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$out_dir/xvfb.log" 2>&1 &
xvfb_pid=$!

mirror=${FRESH_CHECK_MIRROR:-$(host_mirror)}
mirror=${mirror:-http://deb.debian.org/debian/}
mirror=${mirror%/}
security_mirror=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 2>/dev/null |
  awk '$2 == "bookworm-security" {print $1; exit}')
security_mirror=${security_mirror:-${mirror%/debian}/debian-security}
security_mirror=${security_mirror%/}
check_start=$(now)
record commit "$commit"
record date "$(date -u +%Y-%m-%d)"
record cores "$(nproc)"
record mirror "$mirror"

say "debootstrap from $mirror into $root ..."
start=$(now)
debootstrap --variant=minbase --include=git,make,ca-certificates bookworm "$root" "$mirror" \
  >"$out_dir/debootstrap.log" 2>&1 || fail debootstrap "$out_dir/debootstrap.log"
record debootstrap.seconds "$(python3 -c "print($(now) - $start)")"
record_sizes debootstrap

# Debian's own suites only, from the host's mirror: a third-party nodejs (say) would hide a
# missing npm in the package lists.
cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security_mirror bookworm-security main
EOF
# The host's apt proxy, if it has one.
apt-config dump | grep -E '^Acquire::(https?|ftp)::Proxy' >"$root/etc/apt/apt.conf.d/80host-proxy" || true
# Certificate authorities the host trusts beyond Debian's (a company's or a sandbox's
# intercepting proxy): without them the fresh system could not reach the registries the host
# reaches. Only these, and the proxy settings, come from the host.
if compgen -G '/usr/local/share/ca-certificates/*' >/dev/null; then
  cp -r /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/"
  chroot "$root" update-ca-certificates >>"$out_dir/debootstrap.log" 2>&1
fi
if [ -n "${NODE_EXTRA_CA_CERTS:-}" ] && [ -f "$NODE_EXTRA_CA_CERTS" ]; then
  cp "$NODE_EXTRA_CA_CERTS" "$root/usr/local/share/host-node-extra-ca.pem"
fi
# The host's npm proxy settings, if any.
if command -v npm >/dev/null; then
  for key in proxy https-proxy noproxy; do
    value=$(npm config get "$key" 2>/dev/null || true)
    case $value in "" | null | undefined) ;; *) echo "$key=$value" >>"$root/root/.npmrc" ;; esac
  done
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"

for target in proc sys dev dev/pts dev/shm; do
  mkdir -p "$root/$target"
  mount --bind "/$target" "$root/$target"
done
# The X server's socket alone: the fresh system gets no X package make run did not install.
for _ in $(seq 100); do [ -S "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
[ -S "/tmp/.X11-unix/X$display" ] || fail Xvfb "$out_dir/xvfb.log"
mkdir -p "$root/tmp/.X11-unix"
touch "$root/tmp/.X11-unix/X$display"
mount --bind "/tmp/.X11-unix/X$display" "$root/tmp/.X11-unix/X$display"

git clone --quiet --no-checkout "$source_dir" "$root/root/flightsim"
git -C "$root/root/flightsim" -c advice.detachedHead=false checkout --quiet "$commit"

# 1. make run, in the same steps as the README's command, each timed.
step play-deps "make play-deps"
step play-build "make play-build PLAY_CMAKE_ARGS=-DCMAKE_COMPILE_WARNING_AS_ERROR=ON"

say "make run: waiting for the title ..."
run_log=$out_dir/run.log
start=$(now)
in_fresh "make run" >"$run_log" 2>&1 </dev/null &
make_pid=$!
window=
title_seen=
export DISPLAY=:$display
for _ in $(seq 600); do
  kill -0 "$make_pid" 2>/dev/null || fail "make run (ended before its title showed)" "$run_log"
  window=${window:-$(xdotool search --onlyvisible --name . 2>/dev/null | head -n 1 || true)}
  if [ -n "$window" ]; then
    brightest=$(import -silent -window "$window" -format '%[max]' info: 2>/dev/null || echo 0)
    if [ "${brightest%.*}" -gt 0 ] 2>/dev/null; then
      title_seen=1
      break
    fi
  fi
  sleep 0.1
done
[ -n "$title_seen" ] || fail "make run (no picture in 60 s)" "$run_log"
record title.seconds "$(python3 -c "print($(now) - $start)")"
import -silent -window "$window" "$out_dir/title.png" || true
game_pid=$(xdotool getwindowpid "$window")
[ "$(cat "/proc/$game_pid/comm")" = flightsim ] || fail "make run (the window is not flightsim's)" "$run_log"
kill -TERM "$game_pid"
run_status=0
wait "$make_pid" || run_status=$?
make_pid=
# make run's recipe is the game itself: make ends 0 only when the game did.
[ "$run_status" = 0 ] || fail "make run (exit status $run_status after SIGTERM)" "$run_log"

# 2. make test, whole.
step test "make test"

record total.seconds "$(python3 -c "print($(now) - $check_start)")"
python3 - "$steps_file" "$out_dir/record.json" <<'EOF'
import json, os, sys
record = {}
for line in open(sys.argv[1]):
    key, value = line.rstrip("\n").split("\t", 1)
    try:
        value = int(value)
    except ValueError:
        try:
            value = round(float(value), 1)
        except ValueError:
            pass
    record[key] = value
temporary = sys.argv[2] + ".tmp"
with open(temporary, "w") as out:
    json.dump(record, out, indent=2, sort_keys=True)
    out.write("\n")
os.replace(temporary, sys.argv[2])
EOF
say "passed; record in $out_dir/record.json"
