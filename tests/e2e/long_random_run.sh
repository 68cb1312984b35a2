#!/usr/bin/env bash
# The random-input run made long: many events over several seeds, in the sanitizer
# build. It is not part of the test suite (it takes the better part of an hour);
# run it by hand:
#
#   bash tests/e2e/long_random_run.sh <vantrel-binary> <build-dir> [EVENTS-PER-SEED [SEED...]]
#
# Each seed is one run of test_random_input.sh in its own X server and folder
# (build-dir/e2e-runs/long_random_run/seed-N); VANTREL_LONG_JOBS runs go side by
# side (2 by default). It prints a line per seed and the totals of events,
# crashes (a sanitizer report or a death) and hangs (no answer after the storm;
# a crash of the window manager is counted apart), and exits 1 when any run
# crashed, hung or failed otherwise. A seed that has not ended after
# VANTREL_LONG_SEED_SECONDS (by default 900 s plus 20 ms an event) is ended and
# counted as hung.
set -uo pipefail

bin=$(realpath "${1:?usage: $0 <vantrel-binary> <build-dir> [EVENTS-PER-SEED [SEED...]]}")
build=$(realpath "${2:?usage: $0 <vantrel-binary> <build-dir> [EVENTS-PER-SEED [SEED...]]}")
shift 2
events=${1:-50000}
[ $# -gt 0 ] && shift
seeds=("$@")
[ ${#seeds[@]} -gt 0 ] || seeds=(1001 2002 3003 4004)
jobs=${VANTREL_LONG_JOBS:-2}
bound=${VANTREL_LONG_SEED_SECONDS:-$((900 + events / 50))}
here=$(cd "$(dirname "$0")" && pwd)
out=$build/e2e-runs/long_random_run
mkdir -p "$out"

grep -q '^VANTREL_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null ||
  { echo "$build is not a sanitizer build (VANTREL_SANITIZE=ON)" >&2; exit 2; }
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_seed() {  # SEED: one run; leaves seed-N.log, seed-N.rc and seed-N.secs
  local seed=$1 began
  rm -f "$out/seed-$seed.rc" "$out/seed-$seed.secs"
  began=$(date +%s)
  # timeout ends the run's whole process group: its X server, window manager and program too.
  VANTREL_E2E_SEED=$seed VANTREL_E2E_EVENTS=$events VANTREL_E2E_DIR=$out/seed-$seed \
    timeout -k 60 "$bound" bash "$here/test_random_input.sh" "$bin" "$build" >"$out/seed-$seed.log" 2>&1
  echo $? >"$out/seed-$seed.rc"
  echo $(($(date +%s) - began)) >"$out/seed-$seed.secs"
}

start=$(date +%s)
echo "long random run: ${#seeds[@]} seeds x $events events, $jobs at a time, logs in $out"
running=0
for seed in "${seeds[@]}"; do
  run_seed "$seed" &
  running=$((running + 1))
  if [ $running -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

total=0 crashes=0 hangs=0 other=0
for seed in "${seeds[@]}"; do
  log=$out/seed-$seed.log
  rc=$(cat "$out/seed-$seed.rc" 2>/dev/null || echo '?')
  batches=$(grep -c '^batch ' "$out/seed-$seed/batches.txt" 2>/dev/null || echo 0)
  sent=$(sed -n 's/^sent \([0-9]*\) events.*/\1/p' "$log" | tail -1)
  [ -n "$sent" ] || sent=$((batches * 250 > events ? events : batches * 250))
  total=$((total + sent))
  why=$(grep -m1 '^FAILED:' "$log" || true)
  case "$rc:$why" in
    0:*) verdict="passed: $(grep -m1 '^sent ' "$log")" ;;
    124:* | 137:*) hangs=$((hangs + 1)); verdict="HANG: the run had not ended after $bound s (batch $batches; see $log)" ;;
    *"window manager"*) other=$((other + 1)); verdict="not the program's fault: $why" ;;
    *sanitizer*|*died*) crashes=$((crashes + 1)); verdict="CRASH in batch $batches: $why" ;;
    *answer*|*alive*) hangs=$((hangs + 1)); verdict="HANG: $why" ;;
    *) other=$((other + 1)); verdict="failed (exit code $rc): ${why:-see the log}" ;;
  esac
  sandbox="the sandbox check did not run"
  grep -q '^ok: nothing outside the sandbox changed' "$log" && sandbox="nothing outside the sandbox changed"
  changed=$(grep -m1 '^FAILED: nothing outside the sandbox changed' "$log" || true)
  [ -z "$changed" ] || sandbox=${changed#FAILED: }
  echo "seed $seed: $sent events in $(cat "$out/seed-$seed.secs" 2>/dev/null || echo '?') s; $verdict; $sandbox"
done
echo "total: $total events over ${#seeds[@]} seeds in $(($(date +%s) - start)) s; crashes: $crashes; hangs: $hangs; other failures: $other"
[ $crashes -eq 0 ] && [ $hangs -eq 0 ] && [ $other -eq 0 ]
