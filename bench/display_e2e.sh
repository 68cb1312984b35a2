#!/usr/bin/env bash
# Times the display from outside a benchmark: the program, built with a clock of
# the benchmark's own (vantrel_display_timing), in Xvfb (with openbox) at
# 1920 x 1080 and 3840 x 2160, the largest pattern (10 x 10 cells of the hex star,
# every area at 50 lines) opened as a design file; clicks on "Display Pattern"
# until the complete picture is on the screen. The timing program reports each
# display's time from the click to the painted picture. Prints min / median / max
# of the first display after each start and of the warm displays that follow it.
#
#   bash bench/display_e2e.sh BUILD/bin/vantrel_display_timing BUILD [STARTS] [CLICKS] [SIZES]
#
# STARTS program starts per screen size (default 3), CLICKS warm displays after the
# first of each start (default 20), SIZES "1920x1080 3840x2160" by default.
# DISPLAY_TIMING_OWN=1 in the environment times the program's own pattern (the
# empty one of a fresh start) instead: what the window system alone costs.
# Not a test: it fails only when the program does not answer.
STARTS=${3:-3}
CLICKS=${4:-20}
SIZES=${5:-1920x1080 3840x2160}
source "$(dirname "$0")/../tests/e2e/lib.sh"

APP=$E2E_BIN
if [ "${DISPLAY_TIMING_OWN:-}" = 1 ]; then
  APP=$E2E_DIR/own-design.sh
  printf '#!/bin/sh\nexec "%s" --own "$@"\n' "$E2E_BIN" >"$APP"
  chmod +x "$APP"
fi

timings() { grep -c '^vantrel-display:' "$E2E_DIR/app.log" 2>/dev/null || true; }

display_once() {  # one click on the button, the complete picture, a click back
  local before i
  before=$(timings)
  e2e_click DisplayButton
  for i in $(seq 600); do
    [ "$(timings)" -gt "$before" ] && break
    sleep 0.05
  done
  [ "$(timings)" -gt "$before" ] || e2e_fail "no complete picture within 30 s"
  local disp
  disp=$(e2e_wait_sized_window "$1" "$2" 10) || e2e_fail "no full-screen window"
  xdotool mousemove --window "$disp" 5 5 click 1
  e2e_wait_gone "$disp" 10 || e2e_fail "the display did not hide"
  e2e_wait_active "$E2E_WID" 10 || true
}

summary() {  # LABEL: min / median / max of the numbers on standard input
  sort -n | awk -v label="$1" '{ v[NR] = $1 }
    END { if (NR == 0) { print label ": no figures"; exit }
          m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
          printf "%s: min %.1f  median %.1f  max %.1f ms (%d displays)\n", label, v[1], m, v[NR], NR }'
}

phases() {  # LABEL: medians of the phases the program reports, warm displays
  awk -v label="$1" '$4 == "warm" && /message/ {
      gsub(/[(),]/, ""); n++
      m[n] = $7; a[n] = $9; d[n] = $12; p[n] = $14 }
    function med(v,   k, t, i, j) { for (i = 1; i <= n; i++) t[i] = v[i]
      for (i = 2; i <= n; i++) for (j = i; j > 1 && t[j - 1] > t[j]; j--) { k = t[j]; t[j] = t[j - 1]; t[j - 1] = k }
      return n % 2 ? t[(n + 1) / 2] : (t[n / 2] + t[n / 2 + 1]) / 2 }
    END { if (n) printf "%s: median ms from the click: message on the screen %.1f, activated %.1f, drawn %.1f, painting begun %.1f\n", label, med(m), med(a), med(d), med(p) }'
}

results=()
for size in $SIZES; do
  w=${size%x*}
  h=${size#*x}
  load_before=$(cut -d' ' -f1 /proc/loadavg)
  e2e_start_x "$size"
  : >"$E2E_DIR/app.log"
  for start in $(seq "$STARTS"); do
    e2e_start_app "$APP"
    # The program makes the display ready shortly after its window appears.
    sleep 1
    for click in $(seq $((CLICKS + 1))); do display_once "$w" "$h"; done
    kill -TERM "$E2E_APP_PID"
    e2e_wait_app_exit 20 >/dev/null || e2e_fail "the program did not end"
  done
  lines=$(grep '^vantrel-display:' "$E2E_DIR/app.log")
  results+=("$(awk '$4 == "first" { print $2 }' <<<"$lines" | summary "$size first")")
  results+=("$(awk '$4 == "warm" { print $2 }' <<<"$lines" | summary "$size warm ")")
  results+=("$(phases "$size warm " <<<"$lines")")
  results+=("$size: load $load_before before, $(cut -d' ' -f1 /proc/loadavg) after (1-minute average)")
  e2e_kill_all
done
echo "Click on Display Pattern to the complete picture, largest pattern ($(nproc) CPUs):"
printf '%s\n' "${results[@]}"
