#!/usr/bin/env bash
# The whole design job with key presses only: fills from the design area's focus
# ring, a colour from the palette, the line count, a pattern cell, the display by
# its shortcut and back, zooming the window, and Ctrl+Q (then Discard) to end.
source "$(dirname "$0")/lib.sh"

e2e_start_x 1280x1024
e2e_start_app
xdotool windowactivate --sync "$E2E_WID" 2>/dev/null || true

MAP=$(e2e_design_map)
AREA0="-1 0 -1 -1 0 -1"  # MiddleLeft, TopLeft, TopMiddle
AREA8="-1 -1 0 -1 0 0"   # TopLeft, TopMiddle, Center
shows_family() {  # SHAPE N RRGGBB TOL
  e2e_family_px "$1" "$2" 0 1 $(($2 - 1)) "0.3 0.5 0.7" "$MAP" | e2e_all_near "$(e2e_shot design)" 1 "$3" "$4"
}

# The window starts with the design area focused on marker 0; Right reaches marker 8.
e2e_keys Right Return
e2e_expect "Right and Enter on the design area fill area 8 in black, 12 lines" 10 shows_family "$AREA8" 12 000000 100

# Palette: four cells right is maroon; Enter makes it the line colour. Then Current
# Color, and the line count: Up once, PageUp once.
lines_label() { e2e_region_rgb "$(e2e_shot lines)" "$(e2e_control PatternLines)" | md5sum; }
label12=$(lines_label)
e2e_keys Tab Right Right Right Right Return Tab Tab Up Prior

# Back to the design area (three fields back), Left to marker 0, Space fills it.
e2e_keys shift+Tab shift+Tab shift+Tab Left space
e2e_expect "area 0 takes the chosen colour and count: 18 maroon lines" 10 shows_family "$AREA0" 18 800000 110

# Pattern grid, five fields on: Space toggles cell 1,1 off.
picker_cell_dark() {
  local x y w h
  read -r x y w h < <(e2e_control PatternPicker)
  e2e_pixels "$(e2e_shot picker)" "dark:$((x + 4)):$((y + 4)):$((x + w / 4 - 4)):$((y + h / 4 - 4)):100"
}
e2e_check "cell 1,1 shows its X" test "$(picker_cell_dark)" -gt 0
e2e_keys Tab Tab Tab Tab Tab space
e2e_expect "Space on the pattern grid clears cell 1,1" 10 test "$(picker_cell_dark)" -eq 0
e2e_check "the line count label no longer shows 12" test "$(lines_label)" != "$label12"

# F11 shows the display; Escape leaves it.
read -r SCREEN_W SCREEN_H < <(e2e_screen_size)
e2e_keys F11
DISP=$(e2e_wait_sized_window "$SCREEN_W" "$SCREEN_H" 30) || e2e_fail "F11 showed no full-screen window"
echo "ok: F11 shows the display"
e2e_check "the display is the active window, so it takes the keys" e2e_wait_active "$DISP" 10
e2e_keys Escape
e2e_check "Escape leaves the display" e2e_wait_gone "$DISP" 10
e2e_check "the main window is active again" e2e_wait_active "$E2E_WID" 10

# Ctrl++ zooms the window by a quarter; Ctrl+0 gives the start size back.
read -r _ _ W0 H0 < <(e2e_geometry "$E2E_WID")
e2e_keys ctrl+plus
zoomed() { local w; read -r _ _ w _ < <(e2e_geometry "$E2E_WID"); [ "$w" -eq "$(e2e_calc "int($(e2e_tw 7455) * 1.25 + 0.5)")" ]; }
e2e_expect "Ctrl++ makes the inside 1.25 times as wide" 10 zoomed
back() { local w h; read -r _ _ w h < <(e2e_geometry "$E2E_WID"); [ "$w" -eq "$W0" ] && [ "$h" -eq "$H0" ]; }
e2e_keys ctrl+0
e2e_expect "Ctrl+0 gives the start size back" 10 back

e2e_keys ctrl+q
e2e_answer_prompt alt+d   # the fills are unsaved: Discard
rc=$(e2e_wait_app_exit 30) || e2e_fail "Ctrl+Q did not end the program"
e2e_check "Ctrl+Q ends the program cleanly" test "$rc" -eq 0
