# Harness of the end-to-end tests, sourced by every tests/e2e/test_*.sh.
#
# A test runs as `bash test_x.sh <vantrel-binary> <build-dir>`. The harness gives
# it a private X server with a window manager, an empty home and settings store,
# starts the program there, clicks controls by their position in twips, takes
# screenshots and reads their pixels. Everything it starts is ended on exit, also
# when the test itself is killed (a watchdog outlives it for that). Exit code 77
# means skipped; the reason is printed first.

set -euo pipefail

E2E_BIN=$(realpath "${1:?usage: $0 <vantrel-binary> <build-dir>}")
E2E_BUILD=$(realpath "${2:?usage: $0 <vantrel-binary> <build-dir>}")
# What the showcase test leaves in the build folder for the README; tests running beside
# it may see these appear.
E2E_BUILD_OUTPUTS=(vantrel-screenshot.png vantrel-window.png)
E2E_LIB=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
E2E_SRC=$(cd "$E2E_LIB/../.." && pwd)
E2E_NAME=$(basename "${BASH_SOURCE[1]:-$0}" .sh)
E2E_DIR=${VANTREL_E2E_DIR:-$E2E_BUILD/e2e-runs/$E2E_NAME}
rm -rf "$E2E_DIR"
mkdir -p "$E2E_DIR"
# Named after this run, so that nothing left of an earlier run can read it.
E2E_PIDFILE=$E2E_DIR/pids.$$
: >"$E2E_PIDFILE"

# The convert on PATH may be a stand-in; ImageMagick's own tools live here.
IMPORT=/usr/bin/import
CONVERT=/usr/bin/convert

# Measures of the main window in twips: its inside, below the menu bar.
readonly E2E_CLIENT_W_TWIPS=7455
readonly E2E_CLIENT_H_TWIPS=6390

e2e_log() { echo "[$(date +%T)] $*"; }
e2e_skip() { echo "SKIPPED: $*"; exit 77; }
e2e_fail() {
  echo "FAILED: $*" >&2
  [ -n "${E2E_SEED_NOTE:-}" ] && echo "$E2E_SEED_NOTE" >&2
  exit 1
}
e2e_check() {  # e2e_check "what" command...: fail with "what" unless the command succeeds
  local what=$1; shift
  "$@" || e2e_fail "$what"
  echo "ok: $what"
}

e2e_need() {  # skip unless every named program is there
  local p
  for p in "$@"; do
    command -v "$p" >/dev/null 2>&1 || [ -x "$p" ] || e2e_skip "$p is not installed (scripts/setup.sh test installs it)"
  done
}

e2e_cache_value() {  # a variable of the build's CMakeCache.txt, empty when unset
  sed -n "s/^$1:[A-Z]*=//p" "$E2E_BUILD/CMakeCache.txt" 2>/dev/null | head -1
}
e2e_is_sanitizer_build() { [ "$(e2e_cache_value VANTREL_SANITIZE)" = ON ]; }

# ---- processes ---------------------------------------------------------------

e2e_register() { echo "$1" >>"$E2E_PIDFILE"; }

e2e_kill_all() {
  local pid pids
  pids=$(tac "$E2E_PIDFILE" 2>/dev/null || true)
  for pid in $pids; do kill -TERM "$pid" 2>/dev/null || true; done
  for _ in $(seq 30); do
    local alive=0
    for pid in $pids; do kill -0 "$pid" 2>/dev/null && alive=1; done
    [ $alive -eq 0 ] && break
    sleep 0.1
  done
  for pid in $pids; do kill -KILL "$pid" 2>/dev/null || true; done
  : >"$E2E_PIDFILE"
}

e2e_cleanup() {
  local rc=$?
  trap - EXIT
  # waiting for the killed watchdog keeps bash from reporting it as "Killed"
  [ -n "${E2E_WATCHDOG:-}" ] && { kill -KILL "$E2E_WATCHDOG"; wait "$E2E_WATCHDOG"; } 2>/dev/null || true
  e2e_kill_all
  [ -n "${E2E_EXTRA_CLEANUP:-}" ] && { eval "$E2E_EXTRA_CLEANUP" || true; }
  rm -rf "${E2E_XDG_RUNTIME_DIR:-/nonexistent}"
  if [ "$rc" -ne 0 ] && [ "$rc" -ne 77 ] && [ -s "$E2E_DIR/app.log" ]; then
    echo "--- last lines of the program's output ($E2E_DIR/app.log) ---" >&2
    tail -40 "$E2E_DIR/app.log" >&2
  fi
  exit "$rc"
}
trap e2e_cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# Ends whatever is still running should the test be killed outright (a ctest timeout).
(
  while kill -0 $$ 2>/dev/null; do sleep 1; done
  for pid in $(tac "$E2E_PIDFILE" 2>/dev/null); do kill -KILL "$pid" 2>/dev/null; done
) >/dev/null 2>&1 &
E2E_WATCHDOG=$!

# ---- the X server, the window manager, a fresh home --------------------------

e2e_start_x() {  # [WIDTHxHEIGHT]: private Xvfb and openbox; sets DISPLAY
  e2e_need Xvfb xdotool openbox xdpyinfo xwininfo xprop perl "$IMPORT" "$CONVERT" /usr/bin/identify
  local size=${1:-1280x1024}
  local dfile=$E2E_DIR/display
  : >"$dfile"
  # -displayfd lets the server take the first free display number itself.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -dpi 96 -nolisten tcp -noreset 3>"$dfile" \
    >"$E2E_DIR/xvfb.log" 2>&1 &
  e2e_register $!
  local n
  for n in $(seq 200); do [ -s "$dfile" ] && break; sleep 0.05; done
  [ -s "$dfile" ] || e2e_fail "Xvfb did not start: $(tail -3 "$E2E_DIR/xvfb.log")"
  export DISPLAY=:$(head -1 "$dfile" | tr -d '[:space:]')
  for n in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
  xdpyinfo >/dev/null 2>&1 || e2e_fail "X server $DISPLAY does not answer"

  export HOME=$E2E_DIR/home
  export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache XDG_STATE_HOME=$HOME/.local/state
  E2E_XDG_RUNTIME_DIR=$(mktemp -d /tmp/vantrel-e2e-run.XXXXXX)
  export XDG_RUNTIME_DIR=$E2E_XDG_RUNTIME_DIR
  chmod 700 "$XDG_RUNTIME_DIR"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
  unset SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY QT_QPA_PLATFORM QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS
  export QT_AUTO_SCREEN_SCALE_FACTOR=0 QT_ACCESSIBILITY=0 NO_AT_BRIDGE=1

  # The window manager's own menu on the desktop offers Exit (and would start programs,
  # outside any sandbox): it gets a root menu with nothing in it. Its keys and the rest of
  # its configuration stay the system's.
  mkdir -p "$E2E_DIR/wm/openbox"
  printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' \
    '<openbox_menu xmlns="http://openbox.org/3.4/menu"><menu id="root-menu" label="Desktop"/></openbox_menu>' \
    >"$E2E_DIR/wm/openbox/menu.xml"
  XDG_CONFIG_HOME=$E2E_DIR/wm openbox --sm-disable >"$E2E_DIR/openbox.log" 2>&1 &
  E2E_WM_PID=$!
  e2e_register $E2E_WM_PID
  for n in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || e2e_fail "openbox did not start"
  e2e_log "X server $DISPLAY ($size) with openbox"
}

# ---- the program -------------------------------------------------------------

E2E_APP_PID=
E2E_WID=
# The logical DPI the program was told, measured at the first start that found no settings.
E2E_TOLD_DPI=

e2e_start_app() {  # [binary]: starts the program, waits for its main window; sets E2E_WID
  local bin=${1:-$E2E_BIN}
  local asan=${ASAN_OPTIONS:-} fresh=1
  e2e_settings_file >/dev/null && fresh=0
  # Qt's plugins and caches hold allocations until exit; leaks are not what these tests look for.
  case $asan in *detect_leaks*) ;; *) asan=${asan:+$asan:}detect_leaks=0 ;; esac
  E2E_RUNS=$((${E2E_RUNS:-0} + 1))
  local pidf=$E2E_DIR/app.$E2E_RUNS.pid
  E2E_APP_RC=$E2E_DIR/app.$E2E_RUNS.rc
  rm -f "$pidf" "$E2E_APP_RC"
  # A small keeper waits for the program, so that its exit code can be read later.
  (
    cd "$E2E_DIR"
    ASAN_OPTIONS=$asan "$bin" >>"$E2E_DIR/app.log" 2>&1 &
    echo $! >"$pidf"
    rc=0
    wait $! || rc=$?
    echo "$rc" >"$E2E_APP_RC"
  ) &
  e2e_register $!
  local i
  for i in $(seq 100); do [ -s "$pidf" ] && break; sleep 0.05; done
  E2E_APP_PID=$(cat "$pidf")
  e2e_register "$E2E_APP_PID"
  E2E_WID=$(e2e_wait_window '^Vantrel: ' 60) || {
    local state="still running"
    e2e_app_alive || state="ended with exit code $(cat "$E2E_APP_RC" 2>/dev/null || echo '?')"
    # Where a program that shows no window is waiting tells more than the timeout.
    if e2e_app_alive && command -v gdb >/dev/null 2>&1; then
      timeout -k 10 120 gdb -p "$E2E_APP_PID" -batch -ex 'thread apply all bt 25' 2>/dev/null | grep -E '^(Thread|#)' | head -120 >&2 || true
    fi
    e2e_fail "the main window of $bin did not appear on $DISPLAY (program $E2E_APP_PID $state; windows: $(e2e_windows | tr '\n' ' '))"
  }
  e2e_measure
  # With no settings the window starts at actual size. A later start may take a stored zoom,
  # and then measures that many times the DPI it was told.
  [ $fresh = 1 ] && [ -z "$E2E_TOLD_DPI" ] && E2E_TOLD_DPI=$E2E_DPI
  e2e_wait_active "$E2E_WID" 10 || true
  e2e_log "program $E2E_APP_PID, main window $E2E_WID, ${E2E_DPI} dpi${E2E_TOLD_DPI:+ (told $E2E_TOLD_DPI)}, menu bar ${E2E_MENU_H} px"
}

e2e_actual_width() {  # the main window's inside at actual size, in pixels
  [ -n "$E2E_TOLD_DPI" ] || e2e_fail "no start without settings has measured the DPI the program was told"
  E2E_DPI=$E2E_TOLD_DPI e2e_tw "$E2E_CLIENT_W_TWIPS"
}

e2e_at_actual_size() {  # true when the main window's inside is as wide as at actual size
  local w
  read -r _ _ w _ < <(e2e_geometry "$E2E_WID")
  [ "$w" -eq "$(e2e_actual_width)" ]
}

e2e_app_alive() { [ -n "$E2E_APP_PID" ] && kill -0 "$E2E_APP_PID" 2>/dev/null; }

e2e_wait_app_exit() {  # [timeout s]: waits for the program to end; prints its exit code
  local t=${1:-20} i
  for i in $(seq $((t * 10))); do
    [ -s "$E2E_APP_RC" ] && break
    sleep 0.1
  done
  [ -s "$E2E_APP_RC" ] || return 1
  cat "$E2E_APP_RC"
}

e2e_windows() {  # visible windows of the program
  xdotool search --all --onlyvisible --pid "$E2E_APP_PID" 2>/dev/null || true
}

e2e_wait_window() {  # NAME-REGEX TIMEOUT-S: prints the id of a visible window of the program
  local re=$1 t=$2 i w
  for i in $(seq $((t * 10))); do
    for w in $(e2e_windows); do
      if xdotool getwindowname "$w" 2>/dev/null | grep -Eq -- "$re"; then
        echo "$w"
        return 0
      fi
    done
    e2e_app_alive || return 1
    sleep 0.1
  done
  return 1
}

e2e_wait_popup() {  # TIMEOUT-S [WINDOW...]: prints the id of a visible window of the program
  # besides the main window and the windows named (a popup menu), once one shows
  local t=$1 i w; shift
  for i in $(seq $((t * 10))); do
    for w in $(e2e_windows); do
      [ "$w" != "$E2E_WID" ] && [[ " $* " != *" $w "* ]] && { echo "$w"; return 0; }
    done
    e2e_app_alive || return 1
    sleep 0.1
  done
  return 1
}

e2e_window_shows() {  # WINDOW: true while the window exists and is mapped
  # Asked of the one window: a search over all of them can fail, and list nothing,
  # when some other window goes away while it runs.
  xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

e2e_wait_gone() {  # WINDOW TIMEOUT-S: waits until the window is no longer visible
  local w=$1 t=$2 i
  for i in $(seq $((t * 10))); do
    e2e_window_shows "$w" || return 0
    sleep 0.1
  done
  return 1
}

e2e_wait_only() {  # TIMEOUT-S WINDOW...: waits until no other window of the program shows (a
  # completer's or a combo box's popup), and that stays so for 0.3 s
  local t=$1 i w quiet=0 other list; shift
  for i in $(seq $((t * 10))); do
    other=0
    list=$(e2e_windows)
    # A search that failed half-way lists nothing, not even the first window named.
    grep -qx "$1" <<<"$list" || other=1
    for w in $list; do
      [[ " $* " == *" $w "* ]] || other=1
    done
    if [ $other -eq 0 ]; then quiet=$((quiet + 1)); else quiet=0; fi
    [ $quiet -ge 3 ] && return 0
    sleep 0.1
  done
  return 1
}

e2e_wait_active() {  # WINDOW TIMEOUT-S
  local w=$1 t=$2 i
  for i in $(seq $((t * 10))); do
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$w" ] && return 0
    sleep 0.1
  done
  return 1
}

e2e_wait_title() {  # REGEX TIMEOUT-S: waits until the main window's title matches
  local re=$1 t=$2 i
  for i in $(seq $((t * 10))); do
    xdotool getwindowname "$E2E_WID" 2>/dev/null | grep -Eq -- "$re" && return 0
    sleep 0.1
  done
  return 1
}

e2e_title() { xdotool getwindowname "$E2E_WID"; }

e2e_activate() {  # WINDOW: activates the window and waits, within a bound, until it is active
  timeout -k 5 10 xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
}

e2e_answer_prompt() {  # KEYS...: answers the program's question box (titled "Vantrel") if one comes up
  local box
  box=$(e2e_wait_window '^Vantrel$' 5) || return 0
  e2e_activate "$box"
  e2e_keys "$@"
}

e2e_wait_sized_window() {  # WIDTH HEIGHT TIMEOUT-S: prints a visible window of the program of that size
  local want="$1 $2" t=$3 i w
  for i in $(seq $((t * 10))); do
    for w in $(e2e_windows); do
      [ "$(e2e_geometry "$w" | cut -d' ' -f3-)" = "$want" ] && { echo "$w"; return 0; }
    done
    e2e_app_alive || return 1
    sleep 0.1
  done
  return 1
}

e2e_screen_size() { xdpyinfo | awk '/dimensions:/ { sub("x", " ", $2); print $2; exit }'; }

e2e_geometry() {  # WINDOW: prints "X Y WIDTH HEIGHT", X and Y of its inside on the screen
  xwininfo -id "$1" | awk '
    /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}'
}

# Logical DPI and menu bar height, from the main window's inside, which is a fixed
# number of twips wide and (below the menu bar) high.
e2e_measure() {
  local x y w h
  read -r x y w h < <(e2e_geometry "$E2E_WID")
  E2E_DPI=$(awk -v w="$w" -v t="$E2E_CLIENT_W_TWIPS" 'BEGIN { printf "%d", w * 1440 / t + 0.5 }')
  [ "$E2E_DPI" -ge 72 ] && [ "$E2E_DPI" -le 300 ] || e2e_fail "main window width $w gives no sensible DPI"
  E2E_MENU_H=$((h - $(e2e_tw "$E2E_CLIENT_H_TWIPS")))
  [ "$E2E_MENU_H" -ge 10 ] && [ "$E2E_MENU_H" -le 60 ] || e2e_fail "menu bar height $E2E_MENU_H px is implausible"
}

e2e_tw() {  # TWIPS...: pixels, each measure rounded on its own as the window lays out nested controls
  awk -v d="$E2E_DPI" 'BEGIN { s = 0; for (i = 1; i < ARGC; i++) s += int(ARGV[i] * d / 1440 + 0.5); print s }' "$@"
}

e2e_calc() { awk "BEGIN { print $* }"; }

e2e_palette() {  # INDEX BUTTON: a press in the middle of a palette cell
  e2e_click ColorSel "$2" "$(e2e_calc "($1 % 8 + 0.5) / 8")" "$(e2e_calc "(int($1 / 8) + 0.5) / 2")"
  sleep 0.2
}

# The folder cups-pdf writes into: the job owner's home from the password
# database (not $HOME), as its configuration says.
e2e_cups_pdf_dir() {
  local owner_home out dir
  owner_home=$(getent passwd "$(id -un)" | cut -d: -f6)
  out=$(sed -n 's/^Out[[:space:]]\+//p' /etc/cups/cups-pdf.conf 2>/dev/null | tail -1)
  dir=${out:-'${HOME}/PDF'}
  dir=${dir//'${HOME}'/$owner_home}
  dir=${dir//'${USER}'/$(id -un)}
  echo "$dir"
}

# The controls of the main window: container, left, top, width, height in twips.
declare -A E2E_CONTROLS=(
  [Client]="- 0 0 7455 6390"
  [Frame1_0]="Client 135 75 4275 6195"
  [Picture1]="Frame1_0 135 315 4000 4000"
  [Frame1_1]="Frame1_0 135 4410 2565 1635"
  [ColorSel]="Frame1_1 150 300 2235 675"
  [CurrentColors]="Frame1_1 150 1080 2235 435"
  [Frame1_2]="Frame1_0 3120 4440 990 765"
  [PatternLines]="Frame1_2 120 300 495 315"
  [SpinButton1]="Frame1_2 600 300 255 315"
  [ClearButton]="Frame1_0 3150 5475 990 405"
  [Frame1_3]="Client 4635 75 2655 4830"
  [PatternPicker]="Frame1_3 120 300 2400 1815"
  [Frame1_4]="Frame1_3 165 2730 2340 1035"
  [PatternHeight]="Frame1_4 240 540 495 315"
  [SpinButton2]="Frame1_4 720 540 255 315"
  [PatternWidth]="Frame1_4 1320 540 495 315"
  [SpinButton3]="Frame1_4 1800 540 255 315"
  [StretchToFit]="Frame1_3 180 3900 2355 195"
  [DisplayButton]="Frame1_3 120 4260 2415 435"
  [EndButton]="Client 5520 5445 1035 405"
)

e2e_control() {  # NAME: prints "X Y W H", the control's rectangle in pixels of the main window
  local name=$1 parent l t w h x=0 y=0
  [ -n "${E2E_CONTROLS[$name]:-}" ] || e2e_fail "no control $name"
  read -r parent l t w h <<<"${E2E_CONTROLS[$name]}"
  local pw=$(e2e_tw "$w") ph=$(e2e_tw "$h")
  while [ "$name" != Client ]; do
    read -r parent l t _ _ <<<"${E2E_CONTROLS[$name]}"
    x=$((x + $(e2e_tw "$l")))
    y=$((y + $(e2e_tw "$t")))
    name=$parent
  done
  echo "$x $((y + E2E_MENU_H)) $pw $ph"
}

e2e_control_point() {  # NAME FX FY: the pixel at fractions FX, FY of the control
  local x y w h
  read -r x y w h < <(e2e_control "$1")
  awk -v x="$x" -v y="$y" -v w="$w" -v h="$h" -v fx="$2" -v fy="$3" \
    'BEGIN { printf "%d %d\n", x + fx * w, y + fy * h }'
}

e2e_click() {  # NAME [BUTTON [FX FY]]: a click on a control, by default at its middle
  local px py
  read -r px py < <(e2e_control_point "$1" "${3:-0.5}" "${4:-0.5}")
  xdotool mousemove --window "$E2E_WID" "$px" "$py" click --delay 10 "${2:-1}"
}

e2e_spin() {  # SPIN up|down [TIMES]: clicks an arrow of a spin control
  local fy=0.25 i
  [ "$2" = down ] && fy=0.75
  for i in $(seq "${3:-1}"); do e2e_click "$1" 1 0.5 "$fy"; done
}

# Element units on the design area: the square types span -1..1, the others -1.1..1.1.
E2E_SPAN=1
e2e_elem_px() {  # EX EY: the main-window pixel of a point of the element
  local x y w h
  read -r x y w h < <(e2e_control Picture1)
  # The picture has a one-pixel border; its inside carries the user scale.
  awk -v x="$x" -v y="$y" -v w="$w" -v h="$h" -v ex="$1" -v ey="$2" -v s="$E2E_SPAN" 'BEGIN {
    printf "%d %d\n", x + 1 + (ex + s) / (2 * s) * (w - 2), y + 1 + (ey + s) / (2 * s) * (h - 2) }'
}

e2e_click_elem() {  # EX EY [BUTTON]: a press on the design area at element coordinates
  local px py
  read -r px py < <(e2e_elem_px "$1" "$2")
  xdotool mousemove --window "$E2E_WID" "$px" "$py" click --delay 10 "${3:-1}"
}

e2e_keys() { xdotool key --clearmodifiers --delay 40 "$@"; }

e2e_choose_type() {  # INDEX: the element type from the Element menu by keyboard
  local keys=(alt+e) i
  for ((i = 0; i < $1; i++)); do keys+=(Down); done
  keys+=(Return)
  e2e_activate "$E2E_WID"
  e2e_keys "${keys[@]}"
}

# ---- screenshots and pixels --------------------------------------------------

e2e_shot() {  # NAME [WINDOW]: screenshot of a window (the main one by default); prints its path
  local f=$E2E_DIR/$1.png
  "$IMPORT" -window "${2:-$E2E_WID}" "$f" 2>>"$E2E_DIR/import.log" || return 1
  echo "$f"
}

e2e_shot_root() {  # NAME: screenshot of the whole screen; prints its path
  local f=$E2E_DIR/$1.png
  "$IMPORT" -window root "$f" 2>>"$E2E_DIR/import.log" || return 1
  echo "$f"
}

e2e_pixels() { perl "$E2E_LIB/pixels.pl" "$@"; }  # IMAGE QUERY...: see pixels.pl

e2e_retry() {  # TIMEOUT-S command...: repeats the command until it succeeds
  local t=$1 i; shift
  for i in $(seq $((t * 4))); do
    "$@" && return 0
    sleep 0.25
  done
  return 1
}

# ---- line families -----------------------------------------------------------

# The pixels of points on the lines of one area's family, as the program draws it:
# line i joins A0 + i*dA to C + i*dB, with dA = (C - S)/N and dB = (E - C)/N, and
# in the half family A0 the middle of S..C and both steps halved.
#   e2e_family_px "SX SY CX CY EX EY" N HALF(0|1) FIRST LAST "T..." "L T WD HT X0 Y0 WPX HPX"
# prints "PX PY" for lines FIRST..LAST at each fraction T along the line, mapped by
# the user scale L, T, WD, HT onto the pixel rectangle X0, Y0, WPX, HPX.
e2e_family_px() {
  awk -v shape="$1" -v n="$2" -v half="$3" -v first="$4" -v last="$5" -v ts="$6" -v map="$7" 'BEGIN {
    split(shape, p, " "); split(ts, t, " "); split(map, m, " ")
    sx = p[1]; sy = p[2]; cx = p[3]; cy = p[4]; ex = p[5]; ey = p[6]
    dax = (cx - sx) / n; day = (cy - sy) / n; dbx = (ex - cx) / n; dby = (ey - cy) / n
    ax = sx; ay = sy
    if (half) { ax = sx + (cx - sx) / 2; ay = sy + (cy - sy) / 2; dax /= 2; day /= 2; dbx /= 2; dby /= 2 }
    for (i = first; i <= last; i++) {
      x1 = ax + i * dax; y1 = ay + i * day; x2 = cx + i * dbx; y2 = cy + i * dby
      for (k = 1; k in t; k++) {
        x = x1 + t[k] * (x2 - x1); y = y1 + t[k] * (y2 - y1)
        printf "%d %d\n", m[5] + (x - m[1]) / m[3] * m[7], m[6] + (y - m[2]) / m[4] * m[8]
      }
    }
  }'
}

e2e_design_map() {  # the map argument of e2e_family_px for the design area
  local x y w h
  read -r x y w h < <(e2e_control Picture1)
  awk -v s="$E2E_SPAN" -v x="$x" -v y="$y" -v w="$w" -v h="$h" \
    'BEGIN { print -s, -s, 2 * s, 2 * s, x + 1, y + 1, w - 2, h - 2 }'
}

e2e_all_near() {  # IMAGE RADIUS RRGGBB TOL < "PX PY" lines: true when every point has a match near it
  local img=$1 r=$2 col=$3 tol=$4 q=() px py
  while read -r px py; do q+=("near:$px:$py:$r:$col:$tol"); done
  [ ${#q[@]} -gt 0 ] || return 1
  local misses
  misses=$(e2e_pixels "$img" "${q[@]}" | grep -c '^0$' || true)
  [ "$misses" -eq 0 ] || { echo "  $misses of ${#q[@]} points without $col near them in $img" >&2; return 1; }
}

e2e_none_near() {  # IMAGE RADIUS RRGGBB TOL < "PX PY" lines: true when no point has a match near it
  local img=$1 r=$2 col=$3 tol=$4 q=() px py
  while read -r px py; do q+=("near:$px:$py:$r:$col:$tol"); done
  [ ${#q[@]} -gt 0 ] || return 1
  local hits
  hits=$(e2e_pixels "$img" "${q[@]}" | grep -c '^1$' || true)
  [ "$hits" -eq 0 ] || { echo "  $hits of ${#q[@]} points with $col near them in $img" >&2; return 1; }
}

e2e_expect() {  # "WHAT" TIMEOUT-S command...: retries the command (which takes its own screenshot) until it holds
  local what=$1 t=$2; shift 2
  e2e_retry "$t" "$@" 2>/dev/null || { "$@" || true; e2e_fail "$what"; }
  echo "ok: $what"
}

e2e_region_rgb() {  # IMAGE "X Y W H": the raw pixels of a rectangle
  local x y w h
  read -r x y w h <<<"$2"
  "$CONVERT" "$1" -crop "${w}x${h}+${x}+${y}" +repage -depth 8 rgb:-
}

e2e_same_region() {  # IMAGE "X Y W H" "X Y W H": true when both rectangles hold the same pixels
  cmp -s <(e2e_region_rgb "$1" "$2") <(e2e_region_rgb "$1" "$3")
}

e2e_settings_file() {  # the settings file that holds the window's position, once it exists
  local f=${XDG_CONFIG_HOME:-$HOME/.config}/Vantrel/Vantrel.ini
  [ -e "$f" ] && { echo "$f"; return 0; }
  return 1
}

e2e_cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo gone; }

e2e_wait_idle() {  # PID TIMEOUT-S: waits until the process has used no processor time for 0.2 s
  local pid=$1 t=$2 i last now quiet=0
  last=$(e2e_cpu_ticks "$pid")
  for i in $(seq $((t * 10))); do
    sleep 0.1
    now=$(e2e_cpu_ticks "$pid")
    [ "$now" = gone ] && return 0
    if [ "$now" = "$last" ]; then quiet=$((quiet + 1)); else quiet=0; fi
    [ $quiet -ge 2 ] && return 0
    last=$now
  done
  return 1
}
