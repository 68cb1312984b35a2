#!/usr/bin/env bash
# View > Stitch Along on a 1024 x 600 screen: the whole window, its frame and its
# buttons, lies on the screen; a number typed in "Stitch:" and Return goes there,
# and the arrow keys and End step on from it; Escape closes the window and the
# place is kept.
source "$(dirname "$0")/lib.sh"

e2e_need sha1sum xprop
e2e_start_x 1024x600
read -r SCREEN_W SCREEN_H < <(e2e_screen_size)

DESIGN=$E2E_DIR/rose.vantrel
cp "$E2E_LIB/../../data/examples/circle-rose.vantrel" "$DESIGN"
"$E2E_BIN" --template "$E2E_DIR/rose.csv" "$DESIGN" >"$E2E_DIR/template.log" 2>&1 ||
  e2e_fail "vantrel --template could not write the stitch list: $(cat "$E2E_DIR/template.log")"
STITCHES=$(($(wc -l <"$E2E_DIR/rose.csv") - 1))
e2e_check "the design has stitches to walk ($STITCHES)" test "$STITCHES" -gt 20

printf '#!/bin/sh\nexec "%s" "%s"\n' "$E2E_BIN" "$DESIGN" >"$E2E_DIR/open-rose"
chmod +x "$E2E_DIR/open-rose"
e2e_start_app "$E2E_DIR/open-rose"
e2e_check "vantrel rose.vantrel opens the design" e2e_wait_title ' - rose\.vantrel$' 10

# The position is kept in the settings under the SHA-1 of the design's absolute path.
POSKEY=$(printf %s "$(realpath "$DESIGN")" | sha1sum | cut -c1-40)
position() {
  awk -v key="$POSKEY" '/^\[/ { in_section = ($0 == "[StitchAlong]") } in_section && index($0, key "=") == 1 {
    print substr($0, length(key) + 2) }' "$XDG_CONFIG_HOME/Vantrel/Vantrel.ini" 2>/dev/null
}
at_position() { [ "$(position)" = "$1" ]; }

xdotool windowactivate --sync "$E2E_WID" 2>/dev/null || true
e2e_keys alt+v s
ALONG=$(e2e_wait_window '^Vantrel: Stitch Along$' 10) || e2e_fail "View > Stitch Along opened no window"
xdotool windowactivate --sync "$ALONG" 2>/dev/null || true
e2e_wait_active "$ALONG" 10 || true

on_screen() {  # the window's frame and inside lie wholly on the screen
  local x y w h l r t b
  read -r x y w h < <(e2e_geometry "$ALONG")
  read -r l r t b < <(xprop -id "$ALONG" _NET_FRAME_EXTENTS | awk -F'= ' '{ gsub(/,/, ""); print $2 }')
  echo "  inside ${w}x$h at $x,$y; frame $l $r $t $b; screen ${SCREEN_W}x$SCREEN_H" >&2
  [ "$((x - l))" -ge 0 ] && [ "$((y - t))" -ge 0 ] && [ "$((x + w + r))" -le "$SCREEN_W" ] &&
    [ "$((y + h + b))" -le "$SCREEN_H" ]
}
e2e_check "the stitch-along window, frame and buttons, fits the 1024 x 600 screen" e2e_retry 5 on_screen
# Its bottom row of buttons is drawn inside the window: grey-on-light controls in
# the lowest tenth, not an empty strip cut off by the screen's edge.
buttons_drawn() {
  local shot w h
  shot=$(e2e_shot along "$ALONG") || return 1
  read -r _ _ w h < <(e2e_geometry "$ALONG")
  [ "$(e2e_pixels "$shot" "bbox:000000:90")" != none ] &&
    awk -v b="$(e2e_pixels "$shot" "bbox:000000:90")" -v h="$h" 'BEGIN { split(b, c, ","); exit !(c[4] > h * 0.9) }'
}
e2e_check "and its bottom row is drawn" e2e_retry 5 buttons_drawn
e2e_check "it starts at the beginning" e2e_retry 5 at_position 0

# From the card: Play, Forward and the speed are passed by Tab (Back is off at the
# start) to the "Stitch:" box, whose number is then typed over.
e2e_keys Tab Tab Tab Tab 7 Return
e2e_check "7 typed in Stitch: and Return go to stitch 7" e2e_retry 5 at_position 7
e2e_keys Right
e2e_check "Right then steps on to 8" e2e_retry 5 at_position 8
e2e_keys Left Left
e2e_check "and Left back to 6" e2e_retry 5 at_position 6
e2e_keys End
e2e_check "End goes to the last of the $STITCHES stitches" e2e_retry 5 at_position "$STITCHES"
e2e_keys Left
e2e_check "one back from the end" e2e_retry 5 at_position $((STITCHES - 1))
e2e_keys Escape
e2e_check "Escape closes the window" e2e_wait_gone "$ALONG" 10
e2e_check "and the place is kept" at_position $((STITCHES - 1))
e2e_check "the program is still running" e2e_app_alive
