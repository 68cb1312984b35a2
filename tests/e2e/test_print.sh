#!/usr/bin/env bash
# File > Print through a real CUPS spooler to its PDF queue: one page, the
# background box and the line colour in colour, black lines on bare paper after
# File > Color Print turns colour off.
source "$(dirname "$0")/lib.sh"

e2e_need lpstat pdfinfo pdftoppm
sched_running() { LC_ALL=C lpstat -r 2>/dev/null | grep -qx 'scheduler is running'; }
default_dest() { LC_ALL=C lpstat -d 2>/dev/null | sed -n 's/^system default destination: //p'; }
if ! sched_running || [ -z "$(default_dest)" ]; then
  # scripts/test.sh starts the spooler as root; a root run on its own may start it too.
  [ "$(id -u)" -eq 0 ] || e2e_skip "no CUPS scheduler with a default printer, and not root to start one"
  command -v cupsd >/dev/null || e2e_skip "cupsd is not installed"
  started=$(sched_running && echo no || echo yes)
  bash "$E2E_SRC/scripts/cups.sh" start || e2e_fail "could not start CUPS with its PDF queue"
  [ "$started" = yes ] && E2E_EXTRA_CLEANUP="bash '$E2E_SRC/scripts/cups.sh' stop"
fi
QUEUE=$(default_dest)
LC_ALL=C lpstat -v "$QUEUE" 2>/dev/null | grep -q 'cups-pdf:/' ||
  e2e_skip "the default printer $QUEUE is not a cups-pdf queue"
PDF_DIR=$(e2e_cups_pdf_dir)
e2e_log "printing to $QUEUE, PDF files in $PDF_DIR"

e2e_start_x 1280x1024
e2e_start_app

# A 1 by 1 pattern, stretched; yellow background, area 0 in blue.
e2e_spin SpinButton2 down 3
e2e_spin SpinButton3 down 3
e2e_click ColorSel 3 "$(e2e_calc '6.5 / 8')" 0.75   # index 14, &H00FFFF: yellow background
sleep 0.3
e2e_click ColorSel 1 "$(e2e_calc '1.5 / 8')" 0.75   # index 9, &HFF0000: blue lines
e2e_click_elem -0.9 -0.9
filled() {
  e2e_family_px "-1 0 -1 -1 0 -1" 12 0 1 11 "0.5" "$(e2e_design_map)" |
    e2e_all_near "$(e2e_shot design)" 1 0000ff 90
}
e2e_expect "area 0 is filled in blue on yellow" 10 filled

# The spooler keeps a bounded job history (500 jobs by default) and drops the
# oldest, so a count of completed jobs stops growing on a busy spooler: jobs are
# told apart by their numbers, which only grow.
job_ids() {  # WHICH: the job numbers of the queue (not-completed, completed or all)
  LC_ALL=C lpstat -W "$1" -o "$QUEUE" 2>/dev/null | awk '{ n = $1; sub(/.*-/, "", n); print n }'
}
newest_job() { job_ids all | sort -n | tail -1; }

# cups-pdf names a job's file after its title, which the program sets to "Vantrel";
# other tests' jobs on the same queue carry other titles.
our_pdf_after() {  # JOB: the file of the first completed job after JOB that is ours
  local id
  for id in $(job_ids completed | awk -v b="$1" '$1 > b' | sort -n); do
    [ -s "$PDF_DIR/Vantrel-job_$id.pdf" ] && pdfinfo "$PDF_DIR/Vantrel-job_$id.pdf" >/dev/null 2>&1 &&
      { echo "$PDF_DIR/Vantrel-job_$id.pdf"; return 0; }
  done
  return 1
}

print_page() {  # NAME: File > Print; waits for the job and its PDF; leaves NAME.pdf and NAME.png
  local before f="" i
  before=$(newest_job)
  xdotool windowactivate --sync "$E2E_WID" 2>/dev/null || true
  e2e_keys alt+f p
  for i in $(seq 480); do
    f=$(our_pdf_after "${before:-0}") && break
    sleep 0.25
  done
  [ -n "$f" ] || e2e_fail "no print job of $QUEUE after job ${before:-0} completed with a Vantrel PDF after File > Print"
  mv "$f" "$E2E_DIR/$1.pdf"
  pdftoppm -r 100 -png -singlefile "$E2E_DIR/$1.pdf" "$E2E_DIR/$1"
  echo "ok: File > Print gave $1.pdf ($(stat -c %s "$E2E_DIR/$1.pdf") bytes)"
}

pages() { pdfinfo "$1" | sed -n 's/^Pages:[[:space:]]*//p'; }

print_page colour
e2e_check "the colour print is one page" test "$(pages "$E2E_DIR/colour.pdf")" -eq 1
PAGE=$E2E_DIR/colour.png
read -r PW PH < <(e2e_pixels "$PAGE" size | tr x ' ')
BOX=$(e2e_pixels "$PAGE" bbox:ffff00:40)
e2e_check "the background box covers the printable area in yellow ($BOX on ${PW}x$PH)" \
  awk -v b="$BOX" -v w="$PW" -v h="$PH" 'BEGIN { n = split(b, c, ","); exit !(n == 4 && c[3] - c[1] > w * 0.8 && c[4] - c[2] > h * 0.8) }'
IFS=, read -r bx1 by1 bx2 by2 <<<"$BOX"
# Stretched 1 by 1: the element spans -1.02 .. 1.02 of the printable area both ways.
PAGE_MAP="-1.02 -1.02 2.04 2.04 $bx1 $by1 $((bx2 - bx1 + 1)) $((by2 - by1 + 1))"
page_lines() {  # IMAGE RRGGBB TOL: the family's line points on the page
  e2e_family_px "-1 0 -1 -1 0 -1" 12 0 2 10 "0.3 0.5 0.7" "$PAGE_MAP" | e2e_all_near "$1" 2 "$2" "$3"
}
e2e_check "the blue lines of area 0 lie where the fit puts them on the printable area" page_lines "$PAGE" 0000ff 140
BLUE=$(e2e_pixels "$PAGE" bbox:0000ff:140)
e2e_check "no blue outside the top-left quarter ($BLUE)" \
  awk -v b="$BLUE" -v x="$bx1" -v y="$by1" -v w="$((bx2 - bx1))" -v h="$((by2 - by1))" 'BEGIN {
    split(b, c, ","); exit !(c[3] <= x + w / 2 + 3 && c[4] <= y + h / 2 + 3) }'

xdotool windowactivate --sync "$E2E_WID" 2>/dev/null || true
e2e_keys alt+f c   # File > Color Print: off
sleep 0.3
print_page black
e2e_check "the black print is one page" test "$(pages "$E2E_DIR/black.pdf")" -eq 1
PAGE=$E2E_DIR/black.png
e2e_check "without colour there is no background box" test "$(e2e_pixels "$PAGE" bbox:ffff00:60)" = none
e2e_check "and no blue line" test "$(e2e_pixels "$PAGE" bbox:0000ff:140)" = none
e2e_check "the lines of area 0 are black, in the same place" page_lines "$PAGE" 000000 150
e2e_check "the program is still running" e2e_app_alive
