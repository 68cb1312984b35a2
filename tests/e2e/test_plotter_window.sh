#!/usr/bin/env bash
# File > Export... for a pen plotter in the real window, by its access keys: a 1 by
# 2 pattern with a blue and a red fill goes out as HPGL with the pens swapped and
# as G-code with the pen commands typed in. The HPGL is rasterised by hp2xx; the
# G-code's pens, commands and pauses are read from the file; the commands typed
# are offered again by the next export.
source "$(dirname "$0")/lib.sh"

e2e_need hp2xx

e2e_start_x 1280x1024
e2e_start_app
OUT=$E2E_DIR/plots
mkdir -p "$OUT"

e2e_spin SpinButton2 down 3   # 1 row
e2e_spin SpinButton3 down 2   # 2 columns
e2e_palette 9 1               # blue lines
e2e_click_elem -0.9 -0.9      # area 0
e2e_palette 12 1              # red lines
e2e_click_elem 0.9 -0.9       # area 1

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
export_as() {  # PATH [KEYS...]: sets the dialog by KEYS, names the file, waits for it
  local path=$1; shift
  open_export
  [ $# -eq 0 ] || e2e_keys "$@"
  e2e_wait_only 10 "$E2E_WID" "$DLG" || e2e_fail "a popup stays open over the export dialog after $*"
  ask_file_name
  e2e_keys ctrl+a
  xdotool type --delay 20 "$path"
  e2e_wait_only 10 "$E2E_WID" "$DLG" "$FILEDLG" || e2e_fail "a popup stays open over the file dialog"
  e2e_keys Return
  e2e_wait_gone "$FILEDLG" 10 || e2e_fail "the file dialog stayed open after Return"
  e2e_wait_gone "$DLG" 60 || e2e_fail "the export dialog did not close after writing $path"
  e2e_check "the export wrote $(basename "$path")" test -s "$path"
}

# HPGL (the fifth format), the pens in the order 2, 1, typed.
export_as "$OUT/pattern.hpgl" alt+f Home Down Down Down Down alt+p 2 comma 1 Tab
e2e_check "the HPGL starts with IN and plots pen 2 first" \
  test "$(head -c 9 "$OUT/pattern.hpgl" | tr '\n' ' ')" = "IN; SP2; "
e2e_check "and pen 1 after it, once each" test "$(grep -c '^SP[12];' "$OUT/pattern.hpgl")" = 2
hp2xx -q -m png -f "$OUT/hp2xx.png" "$OUT/pattern.hpgl" >/dev/null 2>&1
e2e_check "hp2xx rasterises it" test -s "$OUT/hp2xx.png"
inked() {  # hp2xx draws the lines in black on white: some of its pixels are dark
  [ "$(e2e_pixels "$OUT/hp2xx.png" "counts:000000:100")" -gt 500 ]
}
e2e_check "with the lines in it" inked

# G-code (the last format), with a servo's pen commands typed in; the pen order
# belongs to a design's colours and starts afresh in each dialog.
export_as "$OUT/pattern.gcode" alt+f End alt+u ctrl+a M 3 space S 0 Tab alt+n ctrl+a M 3 space S 9 0 Tab
G=$OUT/pattern.gcode
e2e_check "the G-code is in millimetres and absolute" grep -qx 'G21 G90' "$G"
e2e_check "lifts the pen with the command typed" grep -qx 'M3 S0' "$G"
e2e_check "lowers it with the other" grep -qx 'M3 S90' "$G"
e2e_check "pauses once for each pen" test "$(grep -c '^M0 ' "$G")" = 2
e2e_check "and names each pen's colour, pen 1 (blue) first" \
  test "$(grep '^; pen ' "$G" | tr '\n' ' ')" = "; pen 1: #0000ff ; pen 2: #ff0000 "

# The next export starts as the last one ended: G-code and its commands.
export_as "$OUT/again.gcode"
e2e_check "the next export is G-code with the pen commands typed before" grep -qx 'M3 S90' "$OUT/again.gcode"
e2e_log "done"
