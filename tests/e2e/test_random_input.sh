#!/usr/bin/env bash
# Random input: many thousand clicks, right clicks and keys over the main window,
# its menus and popups, the display and the dialogs, in the sanitizer build. The
# program must neither crash, nor report a sanitizer error, nor hang, and must
# still end cleanly by the End button, storing its position.
#
# The run is replayable: VANTREL_E2E_SEED=<seed> gives the same events (the seed
# is printed), VANTREL_E2E_EVENTS sets their number.
#
# The storm reaches the file dialogs, whose keys and buttons rename, delete and make
# folders. The program runs in a sandbox (sandbox.sh): its home, which is also its
# working folder, and its runtime folder are the only places it can write; at the end
# the test checks that nothing outside them changed.
source "$(dirname "$0")/lib.sh"

e2e_is_sanitizer_build || e2e_skip "the random input run belongs to the sanitizer build (VANTREL_SANITIZE=ON)"

SEED=${VANTREL_E2E_SEED:-20240611}
EVENTS=${VANTREL_E2E_EVENTS:-20000}
BATCH=250
E2E_SEED_NOTE="seed $SEED: replay with VANTREL_E2E_SEED=$SEED bash $0 $*"
echo "random input: $EVENTS events, seed $SEED (replay with VANTREL_E2E_SEED=$SEED)"

e2e_start_x 1280x1024
# The storm reaches File > Print now and then. Keep its pages off the shared spooler,
# where they would mix with the print tests' jobs: with no spooler to reach, the
# program reports the missing printer and offers a PDF in the private home instead.
export CUPS_SERVER=$E2E_DIR/no-spooler.sock
command -v unshare >/dev/null && [ "$(id -u)" = 0 ] || e2e_skip "the sandbox needs unshare and root"
SANDBOX=$HOME
mkdir -p "$SANDBOX"
printf '#!/bin/sh\nexec sh "%s" "%s" "%s" -- "%s"\n' "$E2E_LIB/sandbox.sh" "$SANDBOX" "$XDG_RUNTIME_DIR" "$E2E_BIN" \
  >"$E2E_DIR/sandboxed"
chmod +x "$E2E_DIR/sandboxed"
# Outside the sandbox: the source tree and the build's programs, whole; the run's own
# folder and its parent by their entries, which only this script adds to.
outside_state() {
  {
    find "$E2E_SRC" -path "$E2E_SRC/build*" -prune -o -path "$E2E_SRC/.git" -prune -o -printf '%p %y %s %T@ %m\n'
    local skip=() name
    for name in "${E2E_BUILD_OUTPUTS[@]}"; do skip+=(-not -name "$name"); done
    find "$E2E_BUILD" -maxdepth 1 "${skip[@]}" -printf '%p %y %m\n'
    find "$E2E_BUILD/bin" -printf '%p %y %s %T@ %m\n' 2>/dev/null || true
  } | LC_ALL=C sort >"$1.whole"
  {
    find "$E2E_DIR" -maxdepth 1 -printf '%p %y %m\n'
    find "$(dirname "$E2E_DIR")" -maxdepth 1 -name "$(basename "$E2E_DIR")" -printf '%p %y %m\n'
  } | LC_ALL=C sort >"$1.entries"
}
outside_state "$E2E_DIR/outside.before"
# The sandbox itself holds: nothing can be made outside it.
touch "$E2E_DIR/outside.probe"
rc=0
sh "$E2E_LIB/sandbox.sh" "$SANDBOX" -- sh -c "rm -f '$E2E_DIR/outside.probe'; : >'$SANDBOX/inside.probe'" 2>/dev/null || rc=$?
[ "$rc" != 77 ] || e2e_skip "no private mount namespace can be made here"
e2e_check "the sandbox keeps the run's folder unchanged" test -e "$E2E_DIR/outside.probe"
e2e_check "and lets the program write its home" test -e "$SANDBOX/inside.probe"
rm -f "$E2E_DIR/outside.probe" "$SANDBOX/inside.probe"
e2e_start_app "$E2E_DIR/sandboxed"
# Every start of the program is checked to be inside the sandbox, where / is read-only.
in_sandbox() { awk '$5 == "/" { print $6 }' "/proc/$E2E_APP_PID/mountinfo" 2>/dev/null | grep -q '^ro'; }
in_sandbox || e2e_fail "the program is not in its sandbox (its / is writable)"

sanitizer_report() { grep -E -m3 'ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|SUMMARY: [A-Za-z]*Sanitizer' "$E2E_DIR/app.log"; }

# Controls that get a share of the clicks of their own, so that small ones are hit often.
TARGETS=(Picture1 Picture1 Picture1 ColorSel ColorSel CurrentColors PatternLines SpinButton1 SpinButton1
  ClearButton PatternPicker PatternPicker PatternHeight SpinButton2 PatternWidth SpinButton3 StretchToFit
  DisplayButton DisplayButton)
declare -A RECT
aim() {  # the window's size and the controls' places, at the scale of the window that is up
  read -r _ _ WIN_W WIN_H < <(e2e_geometry "$E2E_WID")
  read -r END_X END_Y END_W END_H < <(e2e_control EndButton)
  local t
  for t in "${TARGETS[@]}"; do RECT[$t]=$(e2e_control "$t"); done
}
aim
# No x (File > Exit) or p (File > Print) as letters; both stay reachable by the arrows.
KEYS=(Escape Return Return space Tab shift+Tab Up Down Down Left Right Home End Prior Next BackSpace Delete
  a b c d e f g h i k l m n o q r s t u v w y z 0 1 2 3 4 5 6 7 8 9 F1 F2
  alt+e alt+e alt+l alt+f alt+h)

RANDOM=$SEED
in_end_button() {
  [ "$1" -ge $((END_X - 4)) ] && [ "$1" -le $((END_X + END_W + 4)) ] &&
    [ "$2" -ge $((END_Y - 4)) ] && [ "$2" -le $((END_Y + END_H + 4)) ]
}
declare -A COUNT=([left]=0 [right]=0 [middle]=0 [key]=0 [escape]=0)
next_batch() {  # fills CMD with the xdotool commands of the next $1 events
  CMD=()
  local i r x y b
  for ((i = 0; i < $1; i++)); do
    r=$((RANDOM % 100))
    if [ $r -lt 62 ]; then
      # A click: half anywhere in the window (menu bar included), half on a control.
      if [ $((RANDOM % 2)) -eq 0 ]; then
        x=$((RANDOM % WIN_W)) y=$((RANDOM % WIN_H))
      else
        local rx ry rw rh
        read -r rx ry rw rh <<<"${RECT[${TARGETS[RANDOM % ${#TARGETS[@]}]}]}"
        x=$((rx + RANDOM % rw)) y=$((ry + RANDOM % rh))
      fi
      if in_end_button "$x" "$y"; then x=$((END_X - 40)); fi
      b=1
      if [ $r -lt 16 ]; then b=3; elif [ $r -lt 19 ]; then b=2; fi
      case $b in 1) COUNT[left]=$((COUNT[left] + 1)) ;; 3) COUNT[right]=$((COUNT[right] + 1)) ;;
        2) COUNT[middle]=$((COUNT[middle] + 1)) ;; esac
      CMD+=(mousemove --window "$E2E_WID" "$x" "$y" mousedown "$b" mouseup "$b")
    else
      CMD+=(key --delay 1 "${KEYS[RANDOM % ${#KEYS[@]}]}")
      COUNT[key]=$((COUNT[key] + 1))
    fi
    # Now and then close whatever dialog or menu is open.
    if [ $((RANDOM % 40)) -eq 0 ]; then
      CMD+=(key --delay 1 Escape Escape)
      COUNT[escape]=$((COUNT[escape] + 2))
    fi
    # A short pause now and then lets the program react between events.
    [ $((i % 5)) -eq 4 ] && CMD+=(sleep 0.01)
  done
}

declare -A SEEN=()
note_windows() {  # counts the windows besides the main one that are up after a batch
  local w name
  for w in $(e2e_windows); do
    [ "$w" = "$E2E_WID" ] && continue
    name=$(xdotool getwindowname "$w" 2>/dev/null || true)
    [ "$(e2e_geometry "$w" | cut -d' ' -f3-)" = "$(e2e_screen_size)" ] && name="full-screen display"
    [ -n "$name" ] || name="(untitled)"
    SEEN[$name]=$((${SEEN[$name]:-0} + 1))
  done
}

restarts=0
start=$(date +%s)
done_events=0
batch_no=0
while [ $done_events -lt $EVENTS ]; do
  n=$BATCH
  [ $((EVENTS - done_events)) -lt $n ] && n=$((EVENTS - done_events))
  batch_no=$((batch_no + 1))
  next_batch "$n"
  printf '%s\n' "batch $batch_no: ${CMD[*]}" >>"$E2E_DIR/batches.txt"
  xdotool windowactivate "$E2E_WID" >/dev/null 2>&1 || true
  # Sending never waits on the program; a batch that takes minutes means the X server is stuck.
  rc=0
  timeout -k 10 300 xdotool "${CMD[@]}" >>"$E2E_DIR/xdotool.log" 2>&1 || rc=$?
  [ $rc -lt 124 ] || e2e_fail "xdotool did not finish batch $batch_no within 300 s: the X server no longer answers"
  done_events=$((done_events + n))
  # Let the program catch up, then see that it is still there.
  e2e_wait_idle "$E2E_APP_PID" 20 || true
  e2e_app_alive && note_windows
  if ! e2e_app_alive; then
    rc=$(e2e_wait_app_exit 10) || rc=unknown
    report=$(sanitizer_report || true)
    [ -z "$report" ] || e2e_fail "sanitizer report in batch $batch_no: $report"
    [ "$rc" = 0 ] || e2e_fail "the program died with exit code $rc in batch $batch_no (events up to $done_events)"
    # A clean end (File > Exit reached by the arrows or a click): start again.
    restarts=$((restarts + 1))
    echo "batch $batch_no: the program ended cleanly (File > Exit); starting it again"
    xdotool key Escape >/dev/null 2>&1 || true
    # Always in the sandbox: a restart outside it let the storm's file dialogs, run as
    # root, delete folders far outside the run.
    e2e_start_app "$E2E_DIR/sandboxed"
    in_sandbox || e2e_fail "the restarted program is not in its sandbox (its / is writable)"
    # It may come back at a zoom the storm stored: aim at the window as it is now.
    aim
  fi
  report=$(sanitizer_report || true)
  [ -z "$report" ] || e2e_fail "sanitizer report after batch $batch_no: $report"
done
secs=$(($(date +%s) - start))
echo "sent $done_events events in ${secs} s: ${COUNT[left]} left, ${COUNT[right]} right, ${COUNT[middle]} middle clicks," \
  "${COUNT[key]} keys, ${COUNT[escape]} extra Escapes; $restarts clean restarts"
echo "windows up after a batch (batches):"
for name in "${!SEEN[@]}"; do echo "  ${SEEN[$name]}  $name"; done

e2e_check "the program is alive after the storm" e2e_app_alive

# Back to a known state: close dialogs, menus and the display. Each window also gets an
# Escape sent to it directly, which needs no focus: the window manager may keep the focus
# on a window that a modal dialog blocks.
settle() {
  local w
  for w in $(e2e_windows); do
    [ "$w" = "$E2E_WID" ] && continue
    xdotool key --window "$w" Escape >/dev/null 2>&1 || true
    e2e_activate "$w"
    xdotool key Escape >/dev/null 2>&1 || true
  done
  e2e_activate "$E2E_WID"
  xdotool key Escape Escape Escape >/dev/null 2>&1 || true
}
answers() {  # TIMEOUT: choose an element type that is not the current one; the title follows
  local want=5 caption="Circle"
  e2e_title | grep -Eqx 'Vantrel: Circle( - .+)?' && want=6 caption="Hexagon"
  settle
  e2e_choose_type "$want"
  e2e_wait_title "^Vantrel: $caption( - .+)?\$" "$1"
}
# The queue of events may still be draining: give the first answer time, within a bound.
drained=0
asked=$(date +%s)
for attempt in 1 2 3 4 5 6; do
  answers 20 && { drained=1; break; }
  [ $(($(date +%s) - asked)) -lt 180 ] || break
done
if [ $drained -eq 0 ]; then
  # What is up, for the report: each window, what it is transient for, its state; the screen.
  {
    echo "active: $(xdotool getactivewindow 2>&1)"
    for w in $(e2e_windows); do
      echo "$w $(xdotool getwindowname "$w" 2>/dev/null) [$(e2e_geometry "$w")]"
      xprop -id "$w" WM_TRANSIENT_FOR _NET_WM_STATE _NET_WM_WINDOW_TYPE 2>&1 | sed 's/^/  /'
    done
  } >"$E2E_DIR/windows.txt" 2>&1
  e2e_shot_root after-storm >/dev/null || true
  echo "windows up when the program stopped answering: $E2E_DIR/windows.txt, after-storm.png" >&2
  # Where it stands, for the report: every thread's stack, when a debugger is at hand.
  if command -v gdb >/dev/null && e2e_app_alive; then
    timeout -k 10 120 gdb -p "$E2E_APP_PID" -batch -ex 'thread apply all bt 25' >"$E2E_DIR/stacks.txt" 2>&1 || true
    echo "stacks of the program that no longer answers: $E2E_DIR/stacks.txt" >&2
    grep -m12 '^#' "$E2E_DIR/stacks.txt" >&2 || true
  fi
  # Without its window manager the program cannot be activated, and keys go nowhere.
  if grep -q 'received signal' "$E2E_DIR/openbox.log" 2>/dev/null; then
    e2e_fail "the window manager crashed during the storm ($(grep -m1 'received signal' "$E2E_DIR/openbox.log")); the program itself is still running"
  fi
  kill -0 "$E2E_WM_PID" 2>/dev/null ||
    e2e_fail "the window manager ended during the storm; the program itself is still running"
  e2e_fail "the program no longer answers the Element menu after the storm ($attempt tries in $(($(date +%s) - asked)) s)"
fi
echo "ok: the program answers the Element menu after the storm"
e2e_check "and answers the next choice within 5 s" answers 5

report=$(sanitizer_report || true)
e2e_check "no sanitizer report in the program's output" test -z "$report"

# The storm may have zoomed the window, or a restart taken its stored zoom: back to actual size.
settle
e2e_keys ctrl+0
e2e_retry 10 e2e_at_actual_size ||
  e2e_fail "Ctrl+0 did not bring the window back to its actual size ($(e2e_actual_width) px wide at $E2E_TOLD_DPI dpi; its inside is $(e2e_geometry "$E2E_WID" | cut -d' ' -f3-))"
e2e_measure
e2e_click EndButton
e2e_answer_prompt alt+d   # the design has changed: Discard
rc=$(e2e_wait_app_exit 30) || e2e_fail "the End button did not end the program"
e2e_check "the End button ends the program cleanly (exit code $rc)" test "$rc" = 0
conf=$(e2e_settings_file) || e2e_fail "no settings file was written"
stored_position() {
  grep -qx '\[StartUp\]' "$conf" && grep -Eq '^Top=-?[0-9.]+$' "$conf" && grep -Eq '^Left=-?[0-9.]+$' "$conf"
}
e2e_check "the settings file $(basename "$conf") holds [StartUp] Top and Left" stored_position
e2e_check "still no sanitizer report at the end" test -z "$(sanitizer_report || true)"
outside_state "$E2E_DIR/outside.after"
changed=$( (diff "$E2E_DIR/outside.before.whole" "$E2E_DIR/outside.after.whole"
  diff "$E2E_DIR/outside.before.entries" "$E2E_DIR/outside.after.entries" | grep '^<') | grep '^[<>]' | head -5 | tr '\n' ' ' || true)
e2e_check "nothing outside the sandbox changed${changed:+: $changed}" test -z "$changed"
