#!/usr/bin/env bash
# A pattern as a person would make one: "Hex Star, Full Line" on black, its five
# kinds of area filled in five colours, shown full-screen as a 3 by 3 hexagon
# tiling. Leaves vantrel-screenshot.png (the display) and vantrel-window.png (the
# main window) in the build directory; with VANTREL_SCREENSHOT_OUT set, also a
# small copy of the display there (the README's picture).
source "$(dirname "$0")/lib.sh"

e2e_start_x 1280x1024
e2e_start_app
read -r SCREEN_W SCREEN_H < <(e2e_screen_size)

e2e_choose_type 12
e2e_check "Element > Hex Star, Full Line" e2e_wait_title '^Vantrel: Hex Star, Full Line( - .+)?$' 10
E2E_SPAN=1.1

marker() {  # ANGLE-DEG RADIUS: a press on the marker at that polar position
  e2e_click_elem "$(e2e_calc "$2 * cos($1 * 3.14159265 / 180)")" "$(e2e_calc "$2 * sin($1 * 3.14159265 / 180)")"
}
fill_kind() {  # OFFSET-DEG RADIUS: the marker of this kind at each of the six vertices
  local k
  for k in 0 1 2 3 4 5; do marker "$((k * 60 - 90 + $1))" "$2"; done
}

e2e_palette 0 3                       # black background
e2e_spin SpinButton1 up 4          # 16 lines
e2e_spin SpinButton2 down 1        # 3 rows
e2e_spin SpinButton3 down 1        # 3 columns
e2e_palette 12 1; fill_kind 0 0.85     # tips of the star's points: light red
e2e_palette 9 1; fill_kind 30 0.7      # notches: light blue
e2e_palette 13 1; fill_kind -12 0.6    # base corners of the points: light magenta
e2e_palette 13 1; fill_kind 12 0.6
e2e_palette 10 1; fill_kind -15 0.82   # outer corners of the notches: light green
e2e_palette 10 1; fill_kind 15 0.82
e2e_palette 14 1; fill_kind 30 0.5     # corners of the inner hexagon: yellow

COLOURS=ff0000,0000ff,ff00ff,00ff00,ffff00,000000
all_over() {  # IMAGE MIN: every fill colour has more than MIN pixels; prints the counts
  local n
  n=$(e2e_pixels "$1" "counts:$COLOURS:60")
  echo "  counts of $COLOURS: $n" >&2
  awk -v n="$n" -v min="$2" 'BEGIN { k = split(n, c, " "); for (i = 1; i < k; i++) if (c[i] <= min) exit 1 }'
}
design_coloured() { all_over "$(e2e_shot design)" 200; }
e2e_expect "the design area shows all five colours" 10 design_coloured
cp "$(e2e_shot window)" "$E2E_BUILD/${E2E_BUILD_OUTPUTS[1]}"

e2e_click DisplayButton
DISP=$(e2e_wait_sized_window "$SCREEN_W" "$SCREEN_H" 30) || e2e_fail "no full-screen window appeared"
display_coloured() {  # every colour in quantity, on black
  local shot c
  shot=$(e2e_shot_root display) || return 1
  all_over "$shot" 3000 || return 1
  [ "$(e2e_pixels "$shot" "counts:000000:10")" -gt $((SCREEN_W * SCREEN_H / 3)) ]
}
e2e_expect "the display shows the tiling in all five colours on black" 60 display_coloured
shot=$E2E_DIR/display.png
# Nine tiles: the fills reach into every third of the screen across and down.
spread() {
  local i j q=()
  for i in 0 1 2; do
    for j in 0 1 2; do
      q+=("count:$((i * SCREEN_W / 3)):$((j * SCREEN_H / 3)):$(((i + 1) * SCREEN_W / 3 - 1)):$(((j + 1) * SCREEN_H / 3 - 1)):ff0000:60")
    done
  done
  ! e2e_pixels "$shot" "${q[@]}" | awk '$1 <= 100 { bad = 1 } END { exit !bad }'
}
e2e_check "the tiles spread over the whole screen" spread
cp "$shot" "$E2E_BUILD/${E2E_BUILD_OUTPUTS[0]}"
echo "screenshot: $E2E_BUILD/${E2E_BUILD_OUTPUTS[0]}"
if [ -n "${VANTREL_SCREENSHOT_OUT:-}" ]; then
  "$CONVERT" "$shot" -resize 640x512 -colors 128 -strip "PNG8:$VANTREL_SCREENSHOT_OUT"
  echo "small copy: $VANTREL_SCREENSHOT_OUT ($(stat -c %s "$VANTREL_SCREENSHOT_OUT") bytes)"
fi

xdotool mousemove --window "$DISP" 10 10 click 1
e2e_check "a click hides the display" e2e_wait_gone "$DISP" 10
