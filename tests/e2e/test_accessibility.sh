#!/usr/bin/env bash
# The window as a screen reader reads and works it, through the real AT-SPI tree on a
# private session bus: the design area's areas, the palette and the pattern grid as
# tables, Current Color as a button, one name per control; pressing an area, a
# colour and a cell through the tree changes the picture as a click does, and a
# listening reader is told what changed.
if [ -z "${VANTREL_E2E_SESSION_BUS:-}" ]; then
  command -v dbus-run-session >/dev/null 2>&1 ||
    { echo "SKIPPED: dbus-run-session is not installed (scripts/setup.sh test installs it)"; exit 77; }
  VANTREL_E2E_SESSION_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"

e2e_need /usr/bin/python3 /usr/libexec/at-spi-bus-launcher dbus-send
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || e2e_skip "python3-pyatspi is not installed (scripts/setup.sh test installs it)"
BUS=$DBUS_SESSION_BUS_ADDRESS
e2e_start_x 1280x1024
# The harness keeps programs off any bus; this test wants the accessibility bus on its own one.
export DBUS_SESSION_BUS_ADDRESS=$BUS QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset QT_ACCESSIBILITY NO_AT_BRIDGE
# Started before the program, so that the program finds the registry when it starts.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null ||
  e2e_fail "the accessibility bus did not start"
e2e_start_app

probe() { /usr/bin/python3 "$E2E_LIB/atspi_probe.py" "$@"; }
TREE=$E2E_DIR/tree.txt
e2e_retry 30 bash -c "/usr/bin/python3 '$E2E_LIB/atspi_probe.py' tree >'$TREE' && grep -q '|area 15|' '$TREE'" ||
  e2e_fail "the tree shows no areas: $(head -20 "$TREE")"
node() { grep -c -- "$1" "$TREE"; }

e2e_check "the design area is a list of its 16 areas" test "$(node '^[0-9]* list|Design area|')" -eq 1
e2e_check "area 8 is a selectable list item, empty" test "$(node '^[0-9]* list item|area 8|empty|selectable')" -eq 1
e2e_check "the palette is a table" test "$(node '^[0-9]* table|Palette|')" -eq 1
e2e_check "black is selected as the line colour" test "$(node 'table cell|black|line colour|selectable,selected')" -eq 1
e2e_check "white is selected as the background" test "$(node 'table cell|white|background|selectable,selected')" -eq 1
e2e_check "Current Color is a button" test "$(node '^[0-9]* push button|Current color|')" -eq 1
e2e_check "every cell of the 4 x 4 pattern starts checked" test "$(node 'table cell|row [1-4], column [1-4]||checked')" -eq 16
dups=$(cut -d'|' -f2 "$TREE" | grep -v '^$' | sort | uniq -d)
e2e_check "no two controls share a name${dups:+ (twice: $dups)}" test -z "$dups"

read -r rows cols < <(probe table Palette | head -1)
e2e_check "the palette's table is 2 rows of 8" test "$rows $cols" = "2 8"
e2e_check "its 16 cells have 16 names" test "$(probe table Palette | tail -n +2 | tr '|' '\n' | sort -u | wc -l)" -eq 16
e2e_check "its cell at row 2, column 5 is red" test "$(probe table Palette | sed -n 3p | cut -d'|' -f5)" = red
e2e_check "the pattern grid's table is 4 rows of 4" test "$(probe table 'Pattern grid' | head -1)" = "4 4"

# Press area 8 through the tree: its lines appear in the picture, its item says so.
MAP=$(e2e_design_map)
AREA8="-1 -1 0 -1 0 0"  # TopLeft, TopMiddle, Center
shows_family() {  # SHAPE N RRGGBB TOL
  e2e_family_px "$1" "$2" 0 1 $(($2 - 1)) "0.3 0.5 0.7" "$MAP" | e2e_all_near "$(e2e_shot design)" 1 "$3" "$4"
}
e2e_check "pressing area 8 tells a listening reader that its description changed" \
  probe told 'Design area/area 8' Press object:property-change:accessible-description 'area 8' 10
e2e_expect "pressing area 8 fills it with 12 black lines" 10 shows_family "$AREA8" 12 000000 100
e2e_check "area 8 reads filled" probe wait 'Design area/area 8' 'description=filled, 12 lines, black' 10
e2e_expect "the title marks the design changed" 10 bash -c "xdotool getwindowname $E2E_WID | grep -q '\*'"

# A colour from the palette: maroon takes black's mark, and a reader hears that black lost it.
e2e_check "pressing maroon tells a reader that black is no longer the line colour" \
  probe told 'Palette/maroon' Press object:property-change:accessible-description black 10
e2e_check "maroon becomes the line colour" probe wait 'Palette/maroon' state=selected 10
e2e_check "black is no longer marked" probe wait 'Palette/black' state=!selected 10

# Pattern cell 1,1 through the tree: its X goes from the grid.
picker_cell_dark() {
  local x y w h
  read -r x y w h < <(e2e_control PatternPicker)
  e2e_pixels "$(e2e_shot picker)" "dark:$((x + 4)):$((y + 4)):$((x + w / 4 - 4)):$((y + h / 4 - 4)):100"
}
e2e_check "cell 1,1 shows its X" test "$(picker_cell_dark)" -gt 0
e2e_check "pressing cell 1,1 tells a reader that its check changed" \
  probe told 'Pattern grid/row 1, column 1' Press object:state-changed:checked 'row 1, column 1' 10
e2e_expect "pressing cell 1,1 clears its X" 10 test "$(picker_cell_dark)" -eq 0
e2e_check "and it reads unchecked" probe wait 'Pattern grid/row 1, column 1' state=!checked 10

# Ctrl+Z from the keyboard takes back the last press only.
xdotool windowactivate --sync "$E2E_WID" 2>/dev/null || true
e2e_keys ctrl+z
e2e_expect "Ctrl+Z puts cell 1,1 back" 10 test "$(picker_cell_dark)" -gt 0
e2e_check "area 8 stays filled" probe wait 'Design area/area 8' 'description=filled, 12 lines, black' 10

e2e_keys ctrl+q
e2e_answer_prompt alt+d
rc=$(e2e_wait_app_exit 30) || e2e_fail "Ctrl+Q did not end the program"
e2e_check "the program ends cleanly" test "$rc" -eq 0
