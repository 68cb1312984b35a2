#!/usr/bin/env bash
# "Display Pattern": the full-screen window shows only the fills, placed by the fit
# rule; a click or a key hides it and the main window is back.
source "$(dirname "$0")/lib.sh"

e2e_start_x 1280x1024
e2e_start_app
read -r SCREEN_W SCREEN_H < <(e2e_screen_size)

# A 1 by 1 pattern of type 0 with area 0 filled: 12 blue lines.
e2e_spin SpinButton2 down 3
e2e_spin SpinButton3 down 3
e2e_click ColorSel 1 "$(e2e_calc '1.5 / 8')" 0.75   # index 9, &HFF0000: blue
e2e_click_elem -0.9 -0.9
AREA0="-1 0 -1 -1 0 -1"
family_on() {  # IMAGE "L T WD HT": are the 12 lines of area 0 there, in blue?
  e2e_family_px "$AREA0" 12 0 1 11 "0.2 0.4 0.6 0.8" "$2 0 0 $SCREEN_W $SCREEN_H" |
    e2e_all_near "$1" 2 0000ff 90
}
design_ready() {
  e2e_family_px "$AREA0" 12 0 1 11 "0.5" "$(e2e_design_map)" | e2e_all_near "$(e2e_shot design)" 1 0000ff 90
}
e2e_expect "area 0 is filled in blue on the design area" 10 design_ready

shows_pattern() {  # "L T WD HT" of the single cell
  local shot
  shot=$(e2e_shot_root display) || return 1
  family_on "$shot" "$1"
}

# Stretch ticked: the element fills the screen inside a margin of 0.02 units,
# user range -1.02 .. 1.02 on both axes.
STRETCHED="-1.02 -1.02 2.04 2.04"
e2e_click DisplayButton
DISP=$(e2e_wait_sized_window "$SCREEN_W" "$SCREEN_H" 30) || e2e_fail "no full-screen window appeared"
echo "ok: the display window covers the screen ($SCREEN_W x $SCREEN_H)"
e2e_expect "the display shows area 0's lines where the stretched fit puts them" 60 shows_pattern "$STRETCHED"

shot=$(e2e_shot_root display)
only_fills() {
  local q=() p
  # Where the design area has guide lines, markers and numbers, the display is plain white.
  for p in "0 -0.5" "0 0.5" "-0.5 0" "0.5 0" "0.1 -0.1" "0.9 0.9" "-0.9 0.9" "0.1 0.9"; do
    read -r ex ey <<<"$p"
    q+=("count:$(e2e_calc "int(($ex - 0.06 + 1.02) / 2.04 * $SCREEN_W)"):$(e2e_calc "int(($ey - 0.06 + 1.02) / 2.04 * $SCREEN_H)"):$(e2e_calc "int(($ex + 0.06 + 1.02) / 2.04 * $SCREEN_W)"):$(e2e_calc "int(($ey + 0.06 + 1.02) / 2.04 * $SCREEN_H)"):ffffff:0")
  done
  local boxes
  boxes=$(e2e_pixels "$shot" "${q[@]}" | tr '\n' ' ')
  # Every box is all white: (2 * 0.06 / 2.04 * size + 1) squared pixels, give or take rounding.
  awk -v b="$boxes" -v w="$SCREEN_W" -v h="$SCREEN_H" 'BEGIN {
    n = split(b, c, " "); want = (0.12 / 2.04 * w) * (0.12 / 2.04 * h)
    for (i = 1; i <= n; i++) if (c[i] < want * 0.95) { print "  box " i " has only " c[i] " white pixels" > "/dev/stderr"; exit 1 } }'
}
e2e_check "no guide lines, markers or numbers on the display" only_fills
e2e_check "the envelope leaves the rest of the quadrant white" \
  test "$(e2e_pixels "$shot" "at:$((SCREEN_W * 3 / 8)):$((SCREEN_H * 3 / 8))")" = ffffff

xdotool mousemove --window "$DISP" 640 700 click 1
e2e_check "a click hides the display" e2e_wait_gone "$DISP" 10
e2e_check "the main window is active again" e2e_wait_active "$E2E_WID" 10

# Stretch unticked, on a screen wider than high: the square keeps its shape,
# ScaleX = 1.25 and OffsetX = 0.25, so the user width is 2.54 from -1.27.
e2e_click StretchToFit 1 0.1 0.5
sleep 0.3
xdotool windowactivate --sync "$E2E_WID" 2>/dev/null || true
e2e_keys alt+f d   # File > Display
DISP=$(e2e_wait_sized_window "$SCREEN_W" "$SCREEN_H" 30) || e2e_fail "File > Display showed no full-screen window"
e2e_expect "unstretched, the lines keep the square's proportions, centred across" 60 \
  shows_pattern "-1.27 -1.02 2.54 2.04"
left_margin_empty() {  # the element's left edge now stands at 0.27 / 2.54 of the width
  local edge=$((SCREEN_W * 27 / 254))
  test "$(e2e_pixels "$(e2e_shot_root display2)" "count:0:0:$((edge - 4)):$((SCREEN_H - 1)):0000ff:90")" -eq 0
}
e2e_check "and the margin left of the element stays empty" left_margin_empty

xdotool key --window "$DISP" space
e2e_check "a key hides the display" e2e_wait_gone "$DISP" 10
e2e_check "the main window is active again after the key" e2e_wait_active "$E2E_WID" 10
e2e_check "the program is still running" e2e_app_alive
