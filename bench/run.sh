#!/usr/bin/env bash
# Runs every benchmark program of a bench build, then the processor, start-up and memory script,
# and ends with the table of all results. Exits 1 when a target was missed.
#   bash bench/run.sh [BUILD_DIR]        (default build/bench; `make bench` passes it)
# BENCH_ARGS is passed to each benchmark program (Google Benchmark flags, e.g.
# --benchmark_repetitions=15); CPU_USAGE_ARGS to bench/cpu_usage.py (e.g. --seconds 10);
# SKIP_CPU_USAGE=1 leaves the window measurements out.
set -u -o pipefail
build=${1:-build/bench}
here=$(cd "$(dirname "$0")" && pwd)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0

for program in bench_fill bench_outline bench_palette bench_frame bench_scaler bench_gif; do
  echo "== $program"
  # shellcheck disable=SC2086
  "$build/bench/$program" ${BENCH_ARGS:-} | tee -a "$log" || status=1
done

echo "== replay_figures.py"
python3 "$here/replay_figures.py" "$build/app/flightsim" | tee -a "$log" || status=1

if [ "${SKIP_CPU_USAGE:-0}" != 1 ]; then
  echo "== cpu_usage.py"
  # shellcheck disable=SC2086
  python3 "$here/cpu_usage.py" "$build/app/flightsim" ${CPU_USAGE_ARGS:-} | tee -a "$log" || status=1
  echo "== title_glide.py"
  python3 "$here/title_glide.py" "$build/app/flightsim" | tee -a "$log" || status=1
fi

echo
echo "== Results (ratio: ours / reference for 'x the reference' and budgets, reference / ours for 'faster')"
grep '^RESULT |' "$log" | sed 's/^RESULT | //' | awk -F' [|] ' '
  { printf "%-72s %12s %12s %9s  %-22s %s\n", $1, $2, $3, $4, $5, $6 }'
if grep -q '^RESULT |.*| MISSED$' "$log"; then status=1; fi
exit $status
