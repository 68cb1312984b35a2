#!/usr/bin/env bash
# The editor by hand: element types from the menu bar and the design area's popup,
# fills by clicking markers, the line count by the spin arrows, line and background
# colours from the palette, pattern cells, Clear.
source "$(dirname "$0")/lib.sh"

e2e_start_x
e2e_start_app

e2e_check "the title names the first element type" \
  e2e_wait_title '^Vantrel: Square, Sides, Full Line$' 5

# ---- element types ------------------------------------------------------------
e2e_choose_type 2
e2e_check "Element > item 2 makes the title 'Vantrel: Square, Corners, Full Line'" \
  e2e_wait_title '^Vantrel: Square, Corners, Full Line( - .+)?$' 10

picker_dark() {  # dark pixels inside the pattern grid's rectangle
  local x y w h
  read -r x y w h < <(e2e_control PatternPicker)
  e2e_pixels "$(e2e_shot picker)" "dark:$((x + 2)):$((y + 2)):$((x + w - 3)):$((y + h - 3)):100"
}
grid_shown() { [ "$(picker_dark)" -gt 100 ]; }
grid_hidden() { [ "$(picker_dark)" -eq 0 ]; }

e2e_choose_type 13
e2e_check "Element > Pentagon" e2e_wait_title '^Vantrel: Pentagon( - .+)?$' 10
e2e_expect "the pentagon hides the pattern grid" 10 grid_hidden

# Back to type 0 through the design area's right-button popup: its first Down
# reaches item 0.
e2e_click_elem 0.3 0.2 3
e2e_wait_popup 10 >/dev/null || e2e_fail "a right press on the design area opened no popup"
e2e_keys Down Return
e2e_check "the design area's popup chooses 'Square, Sides, Full Line'" \
  e2e_wait_title '^Vantrel: Square, Sides, Full Line( - .+)?$' 10
e2e_expect "the pattern grid is back for the square" 10 grid_shown

cell_dark() {  # ROW COLUMN: dark pixels inside cell (row, column) of the 4 by 4 grid
  local x y w h
  read -r x y w h < <(e2e_control PatternPicker)
  local q
  q=$(awk -v x="$x" -v y="$y" -v w="$w" -v h="$h" -v r="$1" -v c="$2" 'BEGIN {
    cw = (w - 2) / 4; ch = (h - 2) / 4
    printf "dark:%d:%d:%d:%d:100", x + 1 + (c - 1) * cw + 3, y + 1 + (r - 1) * ch + 3, x + 1 + c * cw - 3, y + 1 + r * ch - 3 }')
  e2e_pixels "$(e2e_shot cells)" "$q"
}
cell_click() {  # ROW COLUMN BUTTON
  e2e_click PatternPicker "$3" "$(e2e_calc "($2 - 0.5) / 4")" "$(e2e_calc "($1 - 0.5) / 4")"
}
cell_empty() { [ "$(cell_dark "$1" "$2")" -eq 0 ]; }
cell_marked() { [ "$(cell_dark "$1" "$2")" -gt 5 ]; }

# ---- fills --------------------------------------------------------------------
MAP=$(e2e_design_map)
AREA0="-1 0 -1 -1 0 -1"  # MiddleLeft, TopLeft, TopMiddle
AREA1="0 -1 1 -1 1 0"    # TopMiddle, TopRight, MiddleRight
AREA2="1 0 1 1 0 1"      # MiddleRight, BottomRight, BottomMiddle
AREA3="0 1 -1 1 -1 0"    # BottomMiddle, BottomLeft, MiddleLeft

family() { e2e_family_px "$1" "$2" 0 1 $(($2 - 1)) "0.3 0.5 0.7" "$MAP"; }
shows_family() {  # SHAPE N RRGGBB TOL
  family "$1" "$2" | e2e_all_near "$(e2e_shot design)" 1 "$3" "$4"
}
lacks_family() {  # SHAPE N RRGGBB TOL
  family "$1" "$2" | e2e_none_near "$(e2e_shot design)" 0 "$3" "$4"
}
pixel_at() {  # EX EY: the colour the design area shows there
  local px py
  read -r px py < <(e2e_elem_px "$1" "$2")
  e2e_pixels "$(e2e_shot design)" "at:$px:$py"
}

e2e_check "area 0 is bare before its marker is clicked" lacks_family "$AREA0" 12 000000 100
before=$(e2e_shot design-before)
e2e_click_elem -0.83 -0.9   # 0.07 beside marker 0
e2e_click_elem 0.5 0.5      # no marker near
# The program handles presses in order, and paints the window in one go: once a
# later click on the pattern grid shows, the two presses before it have been handled
# and painted. The cell is set back the same way.
cell_click 1 1 1
e2e_expect "a click on cell (1, 1) after the presses removes its X" 10 cell_empty 1 1
unchanged() {
  cmp -s <(e2e_region_rgb "$before" "$(e2e_control Picture1)") <(e2e_region_rgb "$(e2e_shot design)" "$(e2e_control Picture1)"); }
e2e_check "presses beside the markers change nothing on the design area" unchanged
cell_click 1 1 1
e2e_expect "a second click on cell (1, 1) brings its X back" 10 cell_marked 1 1
e2e_click_elem -0.95 -0.86  # inside marker 0's hit box
e2e_expect "a press inside marker 0's box draws the family of area 0, 12 lines, in black" 10 \
  shows_family "$AREA0" 12 000000 100
e2e_check "the envelope leaves the middle of the quadrant white" \
  test "$(pixel_at -0.4 -0.4)" = ffffff

# ---- line count ---------------------------------------------------------------
# The two number labels share box and font; their last columns touch the spin controls.
label_box() { local x y w h; read -r x y w h < <(e2e_control "$1"); echo "$x $y $((w - 2)) $h"; }
lines_label() { label_box PatternLines; }
height_label() { label_box PatternHeight; }
labels_differ() { ! e2e_same_region "$(e2e_shot labels)" "$(lines_label)" "$(height_label)"; }
e2e_check "the line count label differs from the height label's '4' at start" labels_differ

e2e_spin SpinButton1 down 10
label_reads_4() { e2e_same_region "$(e2e_shot labels)" "$(lines_label)" "$(height_label)"; }
e2e_expect "ten down arrows from 12 leave the label at '4', like the height label" 10 label_reads_4

probe_runs() {  # Y-FROM Y-TO: separate dark runs down the column x = 0.97 of the element
  local x1 y1 x2 y2
  read -r x1 y1 < <(e2e_elem_px 0.97 "$1")
  read -r x2 y2 < <(e2e_elem_px 0.97 "$2")
  e2e_pixels "$(e2e_shot design)" "vruns:$x1:$y1:$y2:128"
}
e2e_click_elem 0.9 -0.9
e2e_expect "marker 1 now draws 4 lines" 10 shows_family "$AREA1" 4 000000 100
e2e_check "three of them cross the probe column inside area 1" test "$(probe_runs -0.95 -0.05)" -eq 3

e2e_spin SpinButton1 up 3
e2e_click_elem 0.9 0.9
e2e_expect "three up arrows make 7: marker 2 draws 7 lines" 10 shows_family "$AREA2" 7 000000 100
e2e_check "six of them cross the probe column inside area 2" test "$(probe_runs 0.05 0.95)" -eq 6

# ---- colours ------------------------------------------------------------------
palette_click() {  # COLUMN ROW BUTTON: a press in the middle of a palette cell
  e2e_click ColorSel "$3" "$(e2e_calc "($1 + 0.5) / 8")" "$(e2e_calc "($2 + 0.5) / 2")"
}
colour_count() {  # CONTROL RRGGBB TOL: matching pixels inside a control
  local x y w h
  read -r x y w h < <(e2e_control "$1")
  e2e_pixels "$(e2e_shot colours)" "count:$((x + 2)):$((y + 2)):$((x + w - 3)):$((y + h - 3)):$2:$3"
}
preview_text_red() { [ "$(colour_count CurrentColors 800000 40)" -gt 30 ]; }

palette_click 4 0 1
e2e_expect "a left press on palette cell 4 shows 'Current Color' in red" 10 preview_text_red
e2e_click_elem -0.9 0.9
e2e_expect "area 3 is drawn in the new line colour" 10 shows_family "$AREA3" 7 800000 60
e2e_check "area 0 keeps its black lines" shows_family "$AREA0" 12 000000 100

palette_click 1 0 3
navy_background() { test "$(pixel_at -0.4 -0.4)" = 000080; }
e2e_expect "a right press on palette cell 1 makes the background navy" 10 navy_background
e2e_check "the new background discards the fills" lacks_family "$AREA0" 12 000000 60
guide_line_olive() {  # the vertical guide line, away from the markers
  e2e_family_px "0 -0.6 0 -0.5 0 -0.4" 2 0 0 2 "0.5" "$MAP" | e2e_all_near "$(e2e_shot design)" 1 808000 0
}
e2e_check "the guide lines take the background XOR 808080" guide_line_olive
preview_back_navy() { [ "$(colour_count CurrentColors 000080 10)" -gt 500 ]; }
e2e_check "'Current Color' shows the navy background" preview_back_navy
e2e_click_elem -0.9 -0.9
e2e_expect "a fill on navy is drawn in red, 7 lines" 10 shows_family "$AREA0" 7 800000 60

# ---- pattern cells ------------------------------------------------------------

e2e_check "cell (2, 3) carries its X at start" cell_marked 2 3
cell_click 2 3 1
e2e_expect "a click on cell (2, 3) removes its X" 10 cell_empty 2 3
e2e_check "cell (2, 2) keeps its X" cell_marked 2 2
cell_click 2 3 3
e2e_expect "a right click on cell (2, 3) brings the X back" 10 cell_marked 2 3

# ---- Clear --------------------------------------------------------------------
e2e_click ClearButton
e2e_expect "Clear removes the fills" 10 lacks_family "$AREA0" 7 800000 60
e2e_check "Clear keeps the navy background" navy_background
e2e_click_elem 0.9 -0.9
e2e_expect "after Clear the count and colour still apply: 7 red lines in area 1" 10 \
  shows_family "$AREA1" 7 800000 60

e2e_check "the program is still running" e2e_app_alive
