#!/usr/bin/env bash
# A maker's path in the real window: a hex-star tiling (2 by 2, two colours) is
# saved, File > Stitching Template... writes a 400 mm piece on A4 as PDF, SVG and
# CSV and prints it through the spooler on a queue of this test's own; View >
# Stitch Along then walks the CSV's order stitch by stitch, and keeps its place for
# the design file across closing the window and starting the program again.
source "$(dirname "$0")/lib.sh"

e2e_need pdfinfo pdftoppm sha1sum
PROBE=${VANTREL_SVG_PROBE:-$E2E_BUILD/bin/svg_probe}
[ -x "$PROBE" ] || e2e_skip "the SVG reader svg_probe is not built ($PROBE)"

# ---- a print queue of this run's own, the default printer of this program only ------
QUEUE=
sched_running() { LC_ALL=C lpstat -r 2>/dev/null | grep -qx 'scheduler is running'; }
if [ "$(id -u)" -eq 0 ] && command -v lpadmin >/dev/null && command -v lpstat >/dev/null && sched_running; then
  QUEUE=VantrelE2ETemplate$$
  lpadmin -p "$QUEUE" -E -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd >/dev/null 2>&1 || QUEUE=
fi
if [ -n "$QUEUE" ]; then
  E2E_EXTRA_CLEANUP="lpadmin -x '$QUEUE'"
  export LPDEST=$QUEUE
  PDF_DIR=$(e2e_cups_pdf_dir)
  e2e_log "printing to the private queue $QUEUE, PDF files in $PDF_DIR"
else
  echo "note: printing is left out (it needs root, a running CUPS scheduler and cups-pdf)"
fi

e2e_start_x 1280x1024
e2e_start_app
OUT=$E2E_DIR/template
mkdir -p "$OUT"
DESIGN=$E2E_DIR/star.vantrel

# ---- the design: Hex Star, 6 lines, 2 by 2; the star's tips red, its notches blue -----
e2e_choose_type 12
e2e_check "Element > Hex Star, Full Line" e2e_wait_title '^Vantrel: Hex Star, Full Line( - .+)?$' 10
E2E_SPAN=1.1
fill_kind() {  # OFFSET-DEG RADIUS: the marker of this kind at each of the six vertices
  local k a
  for k in 0 1 2 3 4 5; do
    a=$((k * 60 - 90 + $1))
    e2e_click_elem "$(e2e_calc "$2 * cos($a * 3.14159265 / 180)")" "$(e2e_calc "$2 * sin($a * 3.14159265 / 180)")"
  done
}
e2e_spin SpinButton1 down 6   # 6 lines
e2e_spin SpinButton2 down 2   # 2 rows
e2e_spin SpinButton3 down 2   # 2 columns
e2e_palette 12 1; fill_kind 0 0.85
e2e_palette 9 1; fill_kind 30 0.7
coloured() {
  local n
  n=$(e2e_pixels "$(e2e_shot design)" "counts:ff0000,0000ff:60")
  awk -v n="$n" 'BEGIN { split(n, c, " "); exit !(c[1] > 200 && c[2] > 200) }'
}
e2e_expect "the design area shows red tips and blue notches" 10 coloured

# ---- dialogs ------------------------------------------------------------------------------------
new_window() {  # TITLE-REGEX TIMEOUT-S [NOT-THIS-ONE]: a visible window of the program, activated
  local re=$1 t=$2 not=${3:-} i w
  for i in $(seq $((t * 10))); do
    for w in $(e2e_windows); do
      [ "$w" = "$not" ] && continue
      if xdotool getwindowname "$w" 2>/dev/null | grep -Eq -- "$re"; then
        xdotool windowactivate --sync "$w" 2>/dev/null || true
        e2e_wait_active "$w" 5 || true
        echo "$w"
        return 0
      fi
    done
    sleep 0.1
  done
  return 1
}
give_file_name() {  # TITLE-REGEX PATH [NOT-THIS-WINDOW]: types the name into the file dialog, confirms
  local fd
  fd=$(new_window "$1" 10 "${3:-}") || e2e_fail "no file dialog titled $1 came up"
  e2e_keys ctrl+a
  xdotool type --delay 20 "$2"
  # Return while the name's completer shows its list would go to the list.
  e2e_wait_only 10 "$E2E_WID" "$fd" ${3:+"$3"} || e2e_fail "a popup stays open over the file dialog after typing $2"
  e2e_keys Return
  e2e_wait_gone "$fd" 10 || e2e_fail "the file dialog stayed open after Return"
}

xdotool windowactivate --sync "$E2E_WID" 2>/dev/null || true
e2e_keys alt+f a   # File > Save As...
give_file_name '^Save Design As$' "$DESIGN"
e2e_check "the design is saved and named in the title" \
  e2e_wait_title '^Vantrel: Hex Star, Full Line - star\.vantrel$' 10

xdotool windowactivate --sync "$E2E_WID" 2>/dev/null || true
e2e_keys alt+f t   # File > Stitching Template...
TPL=$(new_window '^Stitching Template$' 10) || e2e_fail "File > Stitching Template... opened no dialog"
# A 400 mm wide piece on A4 portrait with 10 mm margins.
e2e_keys alt+w Tab ctrl+a 4 0 0 Tab alt+p Home alt+o Home alt+m ctrl+a 1 0 Tab
save_as() {  # ACCESS-KEY TYPED-PATH WRITTEN-PATH: one of the dialog's Save buttons, the name typed in
  xdotool windowactivate --sync "$TPL" 2>/dev/null || true
  e2e_keys "alt+$1"
  give_file_name '^Save Stitching Template$' "$2" "$TPL"
  e2e_retry 20 test -s "$3" || e2e_fail "Save wrote no $(basename "$3")"
  echo "ok: the dialog wrote $(basename "$3") ($(stat -c %s "$3") bytes)"
}
save_as d "$OUT/star.pdf" "$OUT/star.pdf"
save_as v "$OUT/star.svg" "$OUT/star.svg"
save_as c "$OUT/star" "$OUT/star.csv"   # the suffix is added

PRINTED=
if [ -n "$QUEUE" ]; then
  xdotool windowactivate --sync "$TPL" 2>/dev/null || true
  e2e_keys alt+r   # Print
  e2e_retry 120 bash -c "[ \$(LC_ALL=C lpstat -W completed -o '$QUEUE' 2>/dev/null | wc -l) -gt 0 ]" ||
    e2e_fail "no job of $QUEUE completed after Print $(e2e_windows | while read -r w; do xdotool getwindowname "$w"; done | tr '\n' '|')"
  e2e_retry 60 bash -c "[ -z \"\$(LC_ALL=C lpstat -o '$QUEUE' 2>/dev/null)\" ]" || e2e_fail "the print queue does not empty"
  JOB=$(LC_ALL=C lpstat -W completed -o "$QUEUE" | awk '{ print $1 }' | sed 's/.*-//' | sort -n | tail -1)
  for i in $(seq 120); do
    PRINTED=$(find "$PDF_DIR" -maxdepth 1 -name "*-job_$JOB.pdf" -size +0 2>/dev/null | head -1)
    [ -n "$PRINTED" ] && pdfinfo "$PRINTED" >/dev/null 2>&1 && break
    PRINTED=
    sleep 0.5
  done
  [ -n "$PRINTED" ] || e2e_fail "print job $JOB left no PDF in $PDF_DIR"
  mv "$PRINTED" "$OUT/printed.pdf"
  PRINTED=$OUT/printed.pdf
  echo "ok: Print sent job $JOB through $QUEUE ($(stat -c %s "$PRINTED") bytes)"
fi
e2e_check "the dialog asked nothing while saving and printing" test -z "$(new_window '^(Vantrel|Stitching Template)$' 0 "$TPL")"
xdotool windowactivate --sync "$TPL" 2>/dev/null || true
e2e_keys Escape
e2e_check "Escape closes the dialog" e2e_wait_gone "$TPL" 10

# ---- the files, read back --------------------------------------------------------------------
# The same design through the command line: the window and the shell agree.
HOME=$E2E_DIR/cli-home "$E2E_BIN" --template "$E2E_DIR/cli.csv" --width-mm 400 --page A4 "$DESIGN" ||
  e2e_fail "vantrel --template on the saved design failed"
e2e_check "the window's CSV is the command line's, byte for byte" cmp -s "$OUT/star.csv" "$E2E_DIR/cli.csv"

"$PROBE" layers "$OUT/star.svg" >"$E2E_DIR/tpl-layers.txt" || e2e_fail "Qt's XML reader rejects star.svg"
cat "$E2E_DIR/tpl-layers.txt"
"$PROBE" items "$OUT/star.svg" holes | awk '{ print $3, $4 }' >"$E2E_DIR/holes.txt"
HOLES=$(wc -l <"$E2E_DIR/holes.txt")
read -r PIECE_W PIECE_H < <(sed -n 's/^svg .*viewBox=\([^ ]*\).*/\1/p' "$E2E_DIR/tpl-layers.txt" | tr _ ' ' |
  awk '{ print $3 + 2 * $1, $4 + 2 * $1 }')
e2e_check "the SVG's holes span the 400 mm piece ($PIECE_W x $PIECE_H mm)" \
  awk -v w="$PIECE_W" 'BEGIN { exit !(w > 399.99 && w < 400.01) }'
e2e_check "the SVG has its holes layer ($HOLES holes)" test "$HOLES" -gt 100
"$PROBE" render "$OUT/star.svg" "$E2E_DIR/tpl-render.png" 400 >/dev/null || e2e_fail "Qt's SVG renderer cannot draw star.svg"

# CSV: header, steps 1..M, holes that exist, fronts as long as the holes lie apart,
# the running thread growing with every stitch.
e2e_check "the CSV's header" test "$(head -1 "$OUT/star.csv" | tr -d '\r')" = "step,colour,from_hole,to_hole,front_mm,running_thread_mm,thread,thread_running_mm,from_x_mm,from_y_mm,to_x_mm,to_y_mm,colour_code,colour_name"
csv_sound() {
  tr -d '\r' <"$OUT/star.csv" | awk -F, -v holesfile="$E2E_DIR/holes.txt" -v nh="$HOLES" '
    BEGIN { while ((getline l < holesfile) > 0) { n++; split(l, p, " "); hx[n] = p[1]; hy[n] = p[2] } }
    NR == 1 { next }
    {
      if (NF != 14) { print "  row " NR " has " NF " fields" > "/dev/stderr"; bad = 1; exit }
      if ($1 != NR - 1) { print "  row " NR " is step " $1 > "/dev/stderr"; bad = 1; exit }
      if ($2 < 1 || $2 > 2) { print "  step " $1 " has colour " $2 > "/dev/stderr"; bad = 1; exit }
      if ($3 < 1 || $3 > nh || $4 < 1 || $4 > nh || $3 == $4) { print "  step " $1 " joins holes " $3 " and " $4 > "/dev/stderr"; bad = 1; exit }
      d = sqrt((hx[$3] - hx[$4]) ^ 2 + (hy[$3] - hy[$4]) ^ 2)
      if (d - $5 > 0.01 || $5 - d > 0.01) { print "  step " $1 ": front " $5 " mm, the holes lie " d " mm apart" > "/dev/stderr"; bad = 1; exit }
      if ($6 <= run + $5 - 0.01) { print "  step " $1 ": running thread " $6 " after " run > "/dev/stderr"; bad = 1; exit }
      # Both holes positions, as the hole sheet places them.
      if ((hx[$3] - $9) ^ 2 + (hy[$3] - $10) ^ 2 > 0.0001 || (hx[$4] - $11) ^ 2 + (hy[$4] - $12) ^ 2 > 0.0001) { print "  step " $1 " places its holes elsewhere than the sheet" > "/dev/stderr"; bad = 1; exit }
      run = $6; colours[$2] = 1
    }
    END { if (bad || NR < 2 || length(colours) != 2) exit 1; print NR - 1 }'
}
STITCHES=$(csv_sound) || e2e_fail "the CSV does not read back as a stitch list"
echo "ok: the CSV reads back: $STITCHES stitches over $HOLES holes, steps in order, the running thread growing"
e2e_check "the SVG's lines layer has one line a stitch" grep -q "^g id=lines .* lines=$STITCHES " "$E2E_DIR/tpl-layers.txt"
# Six lines a family: 7 stitches; twelve families a cell, four cells.
e2e_check "and that is 7 stitches in each of 48 families" test "$STITCHES" -eq $((7 * 12 * 4))

# PDF: A4 pages, the hole sheets tiled 190 x 255 mm a page with 15 mm overlap around
# the piece and 8 mm of card.
COLS=$(awk -v w="$PIECE_W" 'BEGIN { e = w + 16; n = 1; if (e > 190) n += int((e - 190) / 175 + 0.999999); print n }')
ROWS=$(awk -v h="$PIECE_H" 'BEGIN { e = h + 16; n = 1; if (e > 255) n += int((e - 255) / 240 + 0.999999); print n }')
check_pdf() {  # FILE WHAT [LABELS]: pages, their size, with LABELS the sheets' labels
  local pages
  pdfinfo -f 1 -l 999 "$1" >"$E2E_DIR/$2-info.txt" || e2e_fail "pdfinfo cannot read the $2 PDF"
  pages=$(sed -n 's/^Pages:[[:space:]]*//p' "$E2E_DIR/$2-info.txt")
  e2e_check "the $2 PDF has the $((ROWS * COLS)) hole sheets and instructions ($pages pages)" test "$pages" -gt $((ROWS * COLS))
  e2e_check "every page of the $2 PDF is A4 portrait" \
    awk '/^Page +[0-9]+ size:/ { n++; if (!($4 > 594.9 && $4 < 595.7 && $6 > 841.5 && $6 < 842.3)) bad = 1 } END { exit bad || n == 0 }' "$E2E_DIR/$2-info.txt"
  PDF_PAGES=$pages
  [ -n "${3:-}" ] || return 0
  local r c label page=0
  # The sheets one after another, row by row, before any key page.
  for ((r = 1; r <= ROWS; r++)); do
    for ((c = 1; c <= COLS; c++)); do
      page=$((page + 1))
      [ "$page" -le "$pages" ] || e2e_fail "no page $page of the $2 PDF for row $r, column $c of $ROWS x $COLS"
      # The words on the label's line only: numbers of holes just outside the window are
      # clipped away on the page but still in the text.
      label=$(pdftotext -bbox -f $page -l $page "$1" - 2>/dev/null |
        sed -n 's/.*yMin="\([0-9.]*\)".*>\([^<]*\)<\/word>/\1 \2/p' |
        awk 'NR == 1 { y = $1 } $1 > y - 0.5 && $1 < y + 0.5 { printf "%s ", $2 }')
      [[ $label == *"Hole sheet: row $r, column $c of $ROWS x $COLS"* ]] ||
        e2e_fail "page $page of the $2 PDF is not row $r, column $c of $ROWS x $COLS ($label)"
    done
  done
  echo "ok: the $2 PDF's hole sheets are labelled row by row, $ROWS x $COLS"
}
check_pdf "$OUT/star.pdf" saved labels
SAVED_PAGES=$PDF_PAGES
e2e_check "the piece needs more than one sheet across and down ($ROWS x $COLS)" test "$ROWS" -ge 2 -a "$COLS" -ge 2

# Page 1 at 150 dpi: every hole well inside its window has a dark pricking dot, white
# inside its ring and the black ring, at (10 + 8 + x, 10 + 8 + 8 + y) mm on the paper.
DPI=150
pdftoppm -r $DPI -png -f 1 -l 1 -singlefile "$OUT/star.pdf" "$E2E_DIR/sheet1" || e2e_fail "pdftoppm cannot draw page 1"
holes_on_sheet() {  # IMAGE: the queries for the holes of page 1, three a hole
  awk -v d=$DPI '{
    x = $1; y = $2
    if (x + 8 > 185 || y + 8 > 250) next
    px = (18 + x) / 25.4 * d; py = (26 + y) / 25.4 * d; k = d / 25.4
    printf "near:%d:%d:1:000000:110 ", px, py
    printf "at:%d:%d ", px - 0.55 * k, py
    printf "near:%d:%d:1:000000:110\n", px - 0.9 * k, py
  }' "$E2E_DIR/holes.txt"
}
marks_right() {
  local q n
  mapfile -t q < <(holes_on_sheet | tr ' ' '\n' | sed '/^$/d')
  n=$((${#q[@]} / 3))
  [ "$n" -gt 20 ] || { echo "  only $n holes on page 1" >&2; return 1; }
  e2e_pixels "$E2E_DIR/sheet1.png" "${q[@]}" | paste - - - |
    awk -v n="$n" '{ if ($1 != 1 || $3 != 1) dark++; if ($2 != "ffffff") light++ }
      END { if (dark || light) { print "  of " n " holes, " dark + 0 " lack the dot or ring, " light + 0 " a white inside" > "/dev/stderr"; exit 1 }
            print "  " n " holes checked on page 1" > "/dev/stderr" }'
}
e2e_check "page 1 shows its holes as ringed dots at their true places" marks_right

if [ -n "$PRINTED" ]; then
  # cups-pdf's Ghostscript keeps the glyphs but not their text: no labels to read.
  check_pdf "$PRINTED" printed
  e2e_check "the printed job has every page of the saved PDF" test "$PDF_PAGES" -eq "$SAVED_PAGES"
  pdftoppm -r $DPI -png -f 1 -l 1 -singlefile "$PRINTED" "$E2E_DIR/sheet1" 2>/dev/null || e2e_fail "pdftoppm cannot draw the printed page 1"
  e2e_check "the printed page 1 has its holes at true size and place" marks_right
fi

# ---- View > Stitch Along ----------------------------------------------------------------------
# Its position is kept in the settings under the SHA-1 of the design's absolute path.
POSKEY=$(printf %s "$DESIGN" | sha1sum | cut -c1-40)
position() {  # the remembered stitch for star.vantrel
  awk -v key="$POSKEY" '/^\[/ { in_section = ($0 == "[StitchAlong]") } in_section && index($0, key "=") == 1 {
    print substr($0, length(key) + 2) }' "$XDG_CONFIG_HOME/Vantrel/Vantrel.ini" 2>/dev/null
}
at_position() { [ "$(position)" = "$1" ]; }
colour_of() {  # CSV COLOUR: the stroke of that colour's paths in the SVG's lines layer
  "$PROBE" items "$OUT/star.svg" lines | awk -v id="colour-$1" '$1 == "path" && $2 == id { print substr($3, 2); exit }'
}
ALONG=
open_along() {
  xdotool windowactivate --sync "$E2E_WID" 2>/dev/null || true
  e2e_keys alt+v s
  ALONG=$(new_window '^Vantrel: Stitch Along$' 10) || e2e_fail "View > Stitch Along opened no window"
}
close_along() {
  xdotool windowactivate --sync "$ALONG" 2>/dev/null || true
  e2e_keys alt+F4
  e2e_wait_gone "$ALONG" 10 || e2e_fail "the stitch-along window did not close"
}
# Stitch N as the window draws it: the card (white, 8 px round the holes' extent)
# sits on the canvas (#ece8de); the current stitch is thick in its colour, its first
# hole a disc in that colour, its second a white disc, both ringed in black.
shows_stitch() {  # N
  local shot row from to colour canvas card
  row=$(tr -d '\r' <"$OUT/star.csv" | sed -n "$(($1 + 1))p")
  IFS=, read -r _ colour from to _ _ <<<"$row"
  colour=$(colour_of "$colour")
  shot=$(e2e_shot along "$ALONG") || return 1
  canvas=$(e2e_pixels "$shot" bbox:ece8de:0)
  [ "$canvas" != none ] || { echo "  no canvas in $shot" >&2; return 1; }
  IFS=, read -r cx1 cy1 cx2 cy2 <<<"$canvas"
  "$CONVERT" "$shot" -crop "$((cx2 - cx1 + 1))x$((cy2 - cy1 + 1))+$cx1+$cy1" +repage "$E2E_DIR/canvas.png"
  card=$(e2e_pixels "$E2E_DIR/canvas.png" bbox:ffffff:0)
  local q
  q=$(awk -v card="$card" -v w="$PIECE_W" -v h="$PIECE_H" -v a="$from" -v b="$to" -v col="$colour" '
    NR == a { ax = $1; ay = $2 } NR == b { bx = $1; by = $2 }
    END {
      split(card, c, ","); s = (c[3] - c[1] + 1 - 16) / w
      if (s <= 0 || (c[4] - c[2] + 1 - 16) / s < h * 0.97 || (c[4] - c[2] + 1 - 16) / s > h * 1.03) { print "bad"; exit }
      x0 = c[1] + 8; y0 = c[2] + 8
      fx = int(x0 + ax * s + 0.5); fy = int(y0 + ay * s + 0.5); tx = int(x0 + bx * s + 0.5); ty = int(y0 + by * s + 0.5)
      printf "count:%d:%d:%d:%d:%s:0 ", fx - 1, fy - 1, fx + 1, fy + 1, col
      printf "count:%d:%d:%d:%d:ffffff:0 ", tx - 1, ty - 1, tx + 1, ty + 1
      printf "near:%d:%d:1:%s:60\n", (fx + tx) / 2, (fy + ty) / 2, col
    }' "$E2E_DIR/holes.txt")
  [ "$q" != bad ] || { echo "  the card $card is not the piece's shape" >&2; return 1; }
  local got
  # shellcheck disable=SC2086
  got=$(e2e_pixels "$E2E_DIR/canvas.png" $q | tr '\n' ' ')
  [ "$got" = "9 9 1 " ] || { echo "  stitch $1 (hole $from to $to, #$colour): $got for $q" >&2; return 1; }
}

open_along
e2e_check "the window starts at the beginning and says so in the settings" e2e_retry 5 at_position 0
e2e_keys Right Right Right
e2e_check "three Right keys make three stitches" e2e_retry 5 at_position 3
e2e_expect "the window draws stitch 3 between the holes the CSV gives" 10 shows_stitch 3
not_its_neighbours() { ! shows_stitch 2 2>/dev/null && ! shows_stitch 4 2>/dev/null; }
e2e_check "and not stitch 2 or 4" not_its_neighbours
e2e_keys Left
e2e_check "Left takes one back" e2e_retry 5 at_position 2
e2e_keys End
e2e_check "End goes to the last of the CSV's $STITCHES stitches" e2e_retry 5 at_position "$STITCHES"
e2e_expect "and draws the CSV's last stitch" 10 shows_stitch "$STITCHES"
e2e_keys Left
e2e_check "one back from the end" e2e_retry 5 at_position $((STITCHES - 1))
close_along
e2e_check "closing keeps the place" at_position $((STITCHES - 1))

open_along
e2e_keys Right
e2e_check "opened again, it goes on from where it was" e2e_retry 5 at_position "$STITCHES"
e2e_expect "and shows the last stitch again" 10 shows_stitch "$STITCHES"
close_along

# Another day: the program ends, starts again with the design, and the walk goes on.
e2e_click EndButton
rc=$(e2e_wait_app_exit 30) || e2e_fail "End did not end the program"
e2e_check "the program ends cleanly (exit code $rc)" test "$rc" = 0
printf '#!/bin/sh\nexec "%s" "%s"\n' "$E2E_BIN" "$DESIGN" >"$E2E_DIR/open-star"
chmod +x "$E2E_DIR/open-star"
e2e_start_app "$E2E_DIR/open-star"
e2e_check "vantrel star.vantrel opens the design" e2e_wait_title '^Vantrel: Hex Star, Full Line - star\.vantrel$' 10
open_along
e2e_keys Left
e2e_check "after a new start the walk goes on from the remembered stitch" e2e_retry 5 at_position $((STITCHES - 1))
e2e_expect "drawing the CSV's stitch $((STITCHES - 1))" 10 shows_stitch $((STITCHES - 1))
close_along
e2e_click EndButton
rc=$(e2e_wait_app_exit 30) || e2e_fail "End did not end the program the second time"
e2e_check "and it ends cleanly again (exit code $rc)" test "$rc" = 0
