#!/usr/bin/env bash
# File > Export... in the real window, by its access keys: a 1 by 2 pattern with a
# blue and a red fill goes out as SVG, PDF and PNG at sizes typed into the dialog
# and names typed into the file dialog. Each file is read back by other programs:
# the SVG by Qt's XML reader and SVG renderer (svg_probe), the PDF by pdfinfo and
# pdftoppm, the PNG by ImageMagick. Escape in either dialog writes nothing.
source "$(dirname "$0")/lib.sh"

e2e_need pdfinfo pdftoppm
PROBE=${VANTREL_SVG_PROBE:-$E2E_BUILD/bin/svg_probe}
[ -x "$PROBE" ] || e2e_skip "the SVG reader svg_probe is not built ($PROBE)"

e2e_start_x 1280x1024
e2e_start_app
OUT=$E2E_DIR/exports
mkdir -p "$OUT"

# ---- the pattern: 1 row by 2 columns, stretched; area 0 blue, area 1 red ----------
e2e_spin SpinButton2 down 3   # 1 row
e2e_spin SpinButton3 down 2   # 2 columns
e2e_palette 9 1                   # &HFF0000: blue lines
e2e_click_elem -0.9 -0.9      # area 0
e2e_palette 12 1                  # &H0000FF: red lines
e2e_click_elem 0.9 -0.9       # area 1
AREA0="-1 0 -1 -1 0 -1"
AREA1="0 -1 1 -1 1 0"
both_filled() {
  local shot
  shot=$(e2e_shot design) || return 1
  e2e_family_px "$AREA0" 12 0 1 11 "0.5" "$(e2e_design_map)" | e2e_all_near "$shot" 1 0000ff 90 &&
    e2e_family_px "$AREA1" 12 0 1 11 "0.5" "$(e2e_design_map)" | e2e_all_near "$shot" 1 ff0000 90
}
e2e_expect "area 0 is filled in blue and area 1 in red" 10 both_filled
grid_is_1_by_2() {  # one divider across, none down, inside the picker's frame
  local x y w h shot
  read -r x y w h < <(e2e_control PatternPicker)
  shot=$(e2e_shot grid) || return 1
  [ "$(e2e_pixels "$shot" "hruns:$((y + h / 4)):$x:$((x + w - 1)):100" "vruns:$((x + w / 8)):$y:$((y + h - 1)):100" |
    tr '\n' ' ')" = "3 2 " ]
}

# ---- one export through both dialogs ----------------------------------------------
DLG=
open_export() {  # File > Export...; sets DLG
  xdotool windowactivate --sync "$E2E_WID" 2>/dev/null || true
  e2e_keys alt+f e
  DLG=$(e2e_wait_window '^Export Pattern$' 10) || e2e_fail "File > Export... opened no dialog"
  xdotool windowactivate --sync "$DLG" 2>/dev/null || true
  e2e_wait_active "$DLG" 5 || e2e_fail "the export dialog did not become active"
}
FILEDLG=
ask_file_name() {  # the dialog's Export... button; sets FILEDLG to the file dialog above it
  e2e_keys alt+e
  local i w
  FILEDLG=
  for i in $(seq 100); do
    for w in $(e2e_windows); do
      [ "$w" != "$DLG" ] && [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "Export Pattern" ] && FILEDLG=$w
    done
    [ -n "$FILEDLG" ] && break
    sleep 0.1
  done
  [ -n "$FILEDLG" ] || e2e_fail "Export... in the dialog asked for no file name"
  xdotool windowactivate --sync "$FILEDLG" 2>/dev/null || true
  e2e_wait_active "$FILEDLG" 5 || e2e_fail "the file dialog did not become active"
}
type_name() {  # PATH: into the file dialog's name field, which has the focus with its suggestion selected
  e2e_keys ctrl+a
  xdotool type --delay 20 "$1"
  # Return or Escape while the name's completer shows its list would go to the list.
  e2e_wait_only 10 "$E2E_WID" "$DLG" "$FILEDLG" || e2e_fail "a popup stays open over the file dialog after typing $1"
}
export_as() {  # PATH-TYPED WRITTEN-FILE [KEYS...]: chooses by KEYS, names the file, waits for it
  local typed=$1 written=$2; shift 2
  open_export
  [ $# -eq 0 ] || e2e_keys "$@"
  e2e_wait_only 10 "$E2E_WID" "$DLG" || e2e_fail "a popup stays open over the export dialog after $*"
  ask_file_name
  type_name "$typed"
  e2e_keys Return
  e2e_wait_gone "$FILEDLG" 10 || e2e_fail "the file dialog stayed open after Return"
  e2e_wait_gone "$DLG" 60 || e2e_fail "the export dialog did not close after writing $written"
  e2e_check "the export wrote $(basename "$written") ($(stat -c %s "$written" 2>/dev/null || echo no) bytes)" test -s "$written"
}

e2e_check "the pattern grid is 1 by 2" grid_is_1_by_2

# SVG, a custom 200 x 100 mm drawing; the name is typed without its suffix.
export_as "$OUT/drawing" "$OUT/drawing.svg" \
  alt+f Home alt+w ctrl+a 2 0 0 Tab alt+h ctrl+a 1 0 0 Tab
# PNG, 640 x 320 pixels.
export_as "$OUT/picture.png" "$OUT/picture.png" \
  alt+f Home Down Down alt+w ctrl+a 6 4 0 Tab alt+h ctrl+a 3 2 0 Tab
# PDF, A4 landscape with the default 10 mm margins; the bare name lands in the
# folder the file dialog remembered.
export_as "page.pdf" "$OUT/page.pdf" \
  alt+f Home Down alt+p Home alt+o Home Down
# The dialog opens with the format last used: Export... at once, and a bare name.
export_as "again" "$OUT/again.pdf"
e2e_check "which is one PDF page" grep -Eq '^Pages: +1$' <(pdfinfo "$OUT/again.pdf")
rm "$OUT/again.pdf"
e2e_check "exactly the three files are in the folder" \
  test "$(cd "$OUT" && ls | tr '\n' ' ')" = "drawing.svg page.pdf picture.png "
remembered() {  # the folder and format are kept with the program's other settings
  local f
  f=$(e2e_settings_file) || return 1
  awk -v out="$OUT" '/^\[/ { s = $0 } s == "[Export]" && $0 == "Folder=" out { f = 1 } s == "[Export]" && $0 == "Format=1" { g = 1 }
    END { exit !(f && g) }' "$f"
}
e2e_check "the settings file keeps the export's folder and format" remembered

# ---- where the lines must be --------------------------------------------------------
# Stretched, cell c of the 1 by 2 pattern has the user range L = -(2c - 1 + 0.02),
# T = -1.02, 4.04 wide and 2.04 high over the whole picture (or printable area).
lines_in() {  # IMAGE "X0 Y0 W H" RADIUS TOL: both families in both cells, in their colours
  local img=$1 rect=$2 r=$3 tol=$4 c area px py q=() misses
  for c in 1 2; do
    for area in "$AREA0:0000ff" "$AREA1:ff0000"; do
      # Lines 1 to 11: line 12 of area 1 in cell 1 and line 0 of area 0 in cell 2 share
      # the cells' border, where the SVG's colour layers stack in another order.
      while read -r px py; do q+=("near:$px:$py:$r:${area##*:}:$tol"); done < <(
        e2e_family_px "${area%%:*}" 12 0 1 11 "0.25 0.5 0.75" "$(e2e_calc "-(2 * $c - 1 + 0.02)") -1.02 4.04 2.04 $rect")
    done
  done
  # One pass over the picture for all 132 points.
  misses=$(e2e_pixels "$img" "${q[@]}" | grep -c '^0$' || true)
  [ "$misses" -eq 0 ] || { echo "  $misses of ${#q[@]} line points without their colour near them in $img" >&2; return 1; }
}
lower_halves_bare() {  # IMAGE "X0 Y0 W H": nothing drawn below the middle of the element
  local img=$1 x0 y0 w h
  read -r x0 y0 w h <<<"$2"
  local top bottom
  top=$(e2e_calc "int($y0 + (0.1 + 1.02) / 2.04 * $h)")
  bottom=$(e2e_calc "int($y0 + (0.95 + 1.02) / 2.04 * $h)")
  local dark
  dark=$(e2e_pixels "$img" "dark:$((x0 + 2)):$top:$((x0 + w - 3)):$bottom:235")
  [ "$dark" -eq 0 ] || { echo "  $dark inked pixels in the unfilled lower halves of $img" >&2; return 1; }
}

# ---- SVG: Qt's XML reader, then Qt's SVG renderer -----------------------------------
"$PROBE" layers "$OUT/drawing.svg" >"$E2E_DIR/svg-layers.txt" || e2e_fail "Qt's XML reader rejects drawing.svg"
cat "$E2E_DIR/svg-layers.txt"
svg_field() { sed -n "/^$1 /{s/.* $2=\([^ ]*\).*/\1/p;q}" "$E2E_DIR/svg-layers.txt"; }
layer_line() { grep "^g id=$1 " "$E2E_DIR/svg-layers.txt"; }
e2e_check "the SVG is 200 x 100 mm with a matching viewBox" \
  test "$(svg_field svg width) $(svg_field svg height) $(svg_field svg viewBox)" = "200mm 100mm 0_0_200_100"
e2e_check "the background is a white rectangle over the whole drawing" \
  grep -qx 'rect id=background fill=#ffffff x=0 y=0 width=200 height=100' "$E2E_DIR/svg-layers.txt"
e2e_check "two layers, blue first (the drawing order), as plotter layers" \
  test "$(grep -c '^g ' "$E2E_DIR/svg-layers.txt") $(grep '^g ' "$E2E_DIR/svg-layers.txt" | sed 's/.*stroke=\([^ ]*\).*/\1/' | tr '\n' ' ')" = "2 #0000ff #ff0000 "
layer_has() { layer_line "$1" | grep -Eq -- "$2"; }  # LAYER REGEX
for id in layer-1 layer-2; do
  e2e_check "$id is an Inkscape layer with a label" layer_has "$id" ' groupmode=layer label=[0-9]_#'
  # 13 lines a family (12 steps), one family in each of the two cells; every path a line.
  e2e_check "$id holds 26 straight lines" layer_has "$id" ' lines=26 segments=26 '
done
bounds_near() {  # LAYER "X1 Y1 X2 Y2" mm, within 0.05 mm
  local got
  got=$(layer_line "$1" | sed 's/.*bounds=//' | tr , ' ')
  awk -v g="$got" -v w="$2" 'BEGIN { split(g, a, " "); split(w, b, " ")
    for (i = 1; i <= 4; i++) if ((a[i] - b[i]) > 0.05 || (b[i] - a[i]) > 0.05) exit 1 }' ||
    { echo "  $1 spans $got mm, not $2" >&2; return 1; }
}
# Area 0 spans element x -1..0, y -1..0 in cells 1 and 2: (x + 2c - 1 + 0.02) / 4.04 * 200 mm.
mm_x() { e2e_calc "($1 + 0.02) / 4.04 * 200"; }
mm_y() { e2e_calc "($1 + 1.02) / 2.04 * 100"; }
e2e_check "the blue lines span area 0 of both cells" bounds_near layer-1 "$(mm_x 0) $(mm_y -1) $(mm_x 3) $(mm_y 0)"
e2e_check "the red lines span area 1 of both cells" bounds_near layer-2 "$(mm_x 1) $(mm_y -1) $(mm_x 4) $(mm_y 0)"

"$PROBE" render "$OUT/drawing.svg" "$E2E_DIR/svg-render.png" 2000 >/dev/null || e2e_fail "Qt's SVG renderer cannot draw drawing.svg"
e2e_check "Qt's SVG renderer draws 2000 x 1000 (1 pixel to 0.1 mm)" test "$(e2e_pixels "$E2E_DIR/svg-render.png" size)" = 2000x1000
e2e_check "the rendered SVG shows both families in both cells" lines_in "$E2E_DIR/svg-render.png" "0 0 2000 1000" 2 120
e2e_check "and nothing in the lower halves" lower_halves_bare "$E2E_DIR/svg-render.png" "0 0 2000 1000"

# ---- PDF: pdfinfo and pdftoppm ----------------------------------------------------------
pdfinfo "$OUT/page.pdf" >"$E2E_DIR/pdfinfo.txt" || e2e_fail "pdfinfo cannot read page.pdf"
e2e_check "the PDF is one page" grep -Eq '^Pages: +1$' "$E2E_DIR/pdfinfo.txt"
e2e_check "of A4 landscape ($(sed -n 's/^Page size: *//p' "$E2E_DIR/pdfinfo.txt"))" \
  awk '/^Page size:/ { exit !($3 > 841.5 && $3 < 842.3 && $5 > 594.9 && $5 < 595.7) }' "$E2E_DIR/pdfinfo.txt"
pdftoppm -r 100 -png -singlefile "$OUT/page.pdf" "$E2E_DIR/pdf-page" || e2e_fail "pdftoppm cannot draw page.pdf"
PAGE=$E2E_DIR/pdf-page.png
read -r PW PH < <(e2e_pixels "$PAGE" size | tr x ' ')
# 10 mm margins at 100 dpi: the printable area is 277 x 190 mm.
MX=$(e2e_calc "int(10 / 25.4 * 100 + 0.5)")
PRINTABLE="$MX $MX $(e2e_calc "int(277 / 25.4 * 100 + 0.5)") $(e2e_calc "int(190 / 25.4 * 100 + 0.5)")"
e2e_check "the page renders at ${PW}x$PH" test "$PW" -gt "$PH"
e2e_check "the PDF shows both families in both cells of the printable area" lines_in "$PAGE" "$PRINTABLE" 3 140
e2e_check "and nothing in the lower halves" lower_halves_bare "$PAGE" "$PRINTABLE"
margins_bare() {
  local m=$((MX - 2))
  [ "$(e2e_pixels "$PAGE" "dark:0:0:$((PW - 1)):$m:235" "dark:0:$((PH - m)):$((PW - 1)):$((PH - 1)):235" \
      "dark:0:0:$m:$((PH - 1)):235" "dark:$((PW - m)):0:$((PW - 1)):$((PH - 1)):235" | tr '\n' ' ')" = "0 0 0 0 " ]
}
e2e_check "the margins are bare" margins_bare

# ---- PNG: ImageMagick's reader -------------------------------------------------------------
e2e_check "the PNG is 640 x 320" test "$(e2e_pixels "$OUT/picture.png" size)" = 640x320
e2e_check "the PNG shows both families in both cells" lines_in "$OUT/picture.png" "0 0 640 320" 1 120
e2e_check "and nothing in the lower halves" lower_halves_bare "$OUT/picture.png" "0 0 640 320"
e2e_check "its background is the display's white" \
  test "$(e2e_pixels "$OUT/picture.png" at:320:300 at:5:5)" = "$(printf 'ffffff\nffffff')"

# ---- Escape writes nothing ----------------------------------------------------------------------
before=$(cd "$OUT" && ls -l --time-style=+%s.%N)
open_export
e2e_keys Escape
e2e_check "Escape closes the export dialog" e2e_wait_gone "$DLG" 10
open_export
e2e_keys alt+f Home
ask_file_name
type_name "$OUT/never"
e2e_keys Escape
e2e_check "Escape closes the file dialog" e2e_wait_gone "$FILEDLG" 10
still_open() { e2e_window_shows "$DLG"; }
e2e_check "and leaves the export dialog open" still_open
xdotool windowactivate --sync "$DLG" 2>/dev/null || true
e2e_keys Escape
e2e_check "a second Escape closes the export dialog" e2e_wait_gone "$DLG" 10
e2e_check "nothing was written or touched" test "$(cd "$OUT" && ls -l --time-style=+%s.%N)" = "$before"
e2e_check "no file anywhere under the home folder either" test -z "$(find "$HOME" -name 'never*' -o -name '*.png' -o -name '*.svg' -o -name '*.pdf')"
e2e_check "the main window is active again" e2e_wait_active "$E2E_WID" 10
e2e_check "the program is still running" e2e_app_alive
