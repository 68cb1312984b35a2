#!/usr/bin/env bash
# Recovery and design files from outside: changes survive a SIGKILL through the
# autosave file and come back on Restore, pixel for pixel; a clean end leaves no
# recovery file; `vantrel FILE` opens a design at the start.
source "$(dirname "$0")/lib.sh"

e2e_start_x
e2e_start_app
STATE=$HOME/.local/state/Vantrel

e2e_palette 11 3                 # yellow background
e2e_palette 4 1                  # navy lines
e2e_spin SpinButton1 up 3    # 15 lines
e2e_click_elem -0.95 -0.86   # area 0
e2e_click_elem 0.9 -0.9      # area 1
e2e_click PatternPicker 1 0.1 0.1
e2e_check "the title marks the untitled design as changed" \
  e2e_wait_title '^Vantrel: Square, Sides, Full Line - Untitled \*$' 10

recovery_files() { ls "$STATE"/recovery-*.vantrel 2>/dev/null; }
has_recovery() { [ -n "$(recovery_files)" ]; }
e2e_check "within 2 s the change is in a recovery file" e2e_retry 2 has_recovery
e2e_retry 3 bash -c "grep -q '\"area\": 1' $STATE/recovery-*.vantrel" || e2e_fail "the recovery file lacks the last fill"
LEFT=$(recovery_files)
cp "$LEFT" "$E2E_DIR/garden.vantrel"
REGIONS=(Picture1 PatternPicker PatternLines CurrentColors)
# The picture to compare with is taken once the last click's painting has settled: two
# screenshots in a row agree on every region, so a loaded machine cannot give a half-painted one.
settled() {
  local a b name
  a=$(e2e_shot settle-a)
  sleep 0.2
  b=$(e2e_shot settle-b)
  for name in "${REGIONS[@]}"; do
    cmp -s <(e2e_region_rgb "$a" "$(e2e_control "$name")") <(e2e_region_rgb "$b" "$(e2e_control "$name")") || return 1
  done
  cp "$b" "$E2E_DIR/before.png"
}
e2e_retry 10 settled || e2e_fail "the window's picture did not settle before the kill"
BEFORE=$E2E_DIR/before.png

kill -KILL "$E2E_APP_PID"
e2e_wait_app_exit 10 >/dev/null || e2e_fail "the program did not die on SIGKILL"
e2e_check "the killed program leaves its recovery file" test -f "$LEFT"

same_picture() {  # SHOT: the design area, grid, line count and colours as before the kill
  local shot=$1 name
  for name in "${REGIONS[@]}"; do
    cmp -s <(e2e_region_rgb "$BEFORE" "$(e2e_control "$name")") <(e2e_region_rgb "$shot" "$(e2e_control "$name")") ||
      { echo "$name differs"; return 1; }
  done
}

e2e_start_app
BOX=$(e2e_wait_window '^Vantrel$' 20) || e2e_fail "the next start offered no recovery"
xdotool windowactivate --sync "$BOX" 2>/dev/null || true
e2e_keys alt+r
e2e_check "Restore brings the design back as unsaved changes" \
  e2e_wait_title '^Vantrel: Square, Sides, Full Line - Untitled \*$' 10
shows_same_picture() { same_picture "$(e2e_shot "$1")"; }
e2e_expect "the restored design looks exactly as before the kill" 10 shows_same_picture restored
e2e_check "the restored file is taken away once the design is in the new recovery file" \
  e2e_retry 5 test ! -e "$LEFT"

# End asks about the unsaved changes; Discard ends cleanly and removes the recovery file.
e2e_click EndButton
e2e_answer_prompt alt+d
rc=$(e2e_wait_app_exit 30) || e2e_fail "End with Discard did not end the program"
e2e_check "the program ends cleanly (exit code $rc)" test "$rc" = 0
e2e_check "a clean end leaves no recovery file" test -z "$(recovery_files)"

# `vantrel FILE`: the saved design opens at the start, unmodified, and End quits at once.
printf '#!/bin/sh\nexec "%s" "%s"\n' "$E2E_BIN" "$E2E_DIR/garden.vantrel" >"$E2E_DIR/open-garden"
chmod +x "$E2E_DIR/open-garden"
e2e_start_app "$E2E_DIR/open-garden"
e2e_check "vantrel FILE opens the design, named in the title" \
  e2e_wait_title '^Vantrel: Square, Sides, Full Line - garden\.vantrel$' 10
e2e_expect "and it looks as it did" 10 shows_same_picture opened
e2e_click EndButton
rc=$(e2e_wait_app_exit 30) || e2e_fail "End did not end the program with an unmodified design"
e2e_check "an unmodified design ends at once (exit code $rc)" test "$rc" = 0
