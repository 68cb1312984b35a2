#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: an optimised
# build with warnings as errors, and a debug build under AddressSanitizer and
# UndefinedBehaviorSanitizer. A CUPS spooler with a PDF printer as the default
# runs for the printing tests when this runs as root.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/setup.sh test

cups_started=
if [ "$(id -u)" -eq 0 ]; then
  # A spooler that was already running is left running at the end.
  if LC_ALL=C lpstat -r 2>/dev/null | grep -qx 'scheduler is running'; then
    bash scripts/cups.sh start || true
  elif bash scripts/cups.sh start; then
    cups_started=1
  fi
else
  echo "Not root: the printing tests that need a CUPS spooler will say so and skip."
fi
cleanup() { [ -n "$cups_started" ] && bash "$root/scripts/cups.sh" stop || true; }
trap cleanup EXIT

export XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
jobs=$(nproc)
status=0

echo "== optimised build =="
bash scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release -DVANTREL_WERROR=ON
(cd build/release && ctest --output-on-failure -j "$jobs") || status=1

echo "== debug build under AddressSanitizer and UndefinedBehaviorSanitizer =="
bash scripts/build.sh build/asan -DCMAKE_BUILD_TYPE=Debug -DVANTREL_WERROR=ON -DVANTREL_SANITIZE=ON -DVANTREL_BENCH=OFF
# Leak detection is off: Qt's plugins and font caches keep allocations alive to exit.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build/asan && ctest --output-on-failure -j "$jobs") || status=1

exit $status
