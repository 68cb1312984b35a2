#!/usr/bin/env bash
# The main window's position outlives the program: centred at the first start,
# stored in twips under [StartUp] when the program ends by the End button, by
# File > Exit or by the window manager's close, and restored at the next start.
source "$(dirname "$0")/lib.sh"

e2e_start_x 1280x1024
read -r SCREEN_W SCREEN_H < <(e2e_screen_size)

position() { e2e_geometry "$E2E_WID" | cut -d' ' -f1-2; }
stored() { sed -n "s/^$1=//p" "$(e2e_settings_file)" 2>/dev/null || true; }

e2e_start_app
! e2e_settings_file >/dev/null || e2e_fail "the settings store is not empty at the first start"
read -r x y w h < <(e2e_geometry "$E2E_WID")
centred() { [ $((2 * x + w - SCREEN_W)) -ge -20 ] && [ $((2 * x + w - SCREEN_W)) -le 20 ] &&
  [ $((2 * y + h - SCREEN_H)) -ge -60 ] && [ $((2 * y + h - SCREEN_H)) -le 60 ]; }
e2e_check "with no stored position the window starts centred ($x, $y)" centred

moved_to() {  # X Y: moves the window, waits until it has gone elsewhere; prints the inside's position
  local before
  before=$(position)
  xdotool windowmove "$E2E_WID" "$1" "$2"
  e2e_retry 10 bash -c '[ "$(xwininfo -id '"$E2E_WID"' | awk "/Absolute upper-left/ {printf \"%s \", \$NF}")" != "'"$before "'" ]' ||
    e2e_fail "the window did not move to $1, $2"
  sleep 0.3
  position
}

restart_restores() {  # HOW "X Y": after the program ended, the next start puts the window back
  local how=$1 want=$2 rc
  rc=$(e2e_wait_app_exit 30) || e2e_fail "$how did not end the program"
  [ "$rc" -eq 0 ] || e2e_fail "$how ended the program with exit code $rc"
  echo "ok: $how ends the program (exit code 0)"
  local top left conf
  conf=$(e2e_settings_file) || e2e_fail "$how left no settings file"
  top=$(stored Top) left=$(stored Left)
  e2e_check "$how stores Top ($top) and Left ($left) under [StartUp]" \
    bash -c "grep -qx '\\[StartUp\\]' '$conf' && [[ '$top' =~ ^-?[0-9.]+$ ]] && [[ '$left' =~ ^-?[0-9.]+$ ]]"
  e2e_start_app
  local got
  got=$(position)
  read -r gx gy <<<"$got"
  read -r wx wy <<<"$want"
  [ $((gx - wx)) -ge -1 ] && [ $((gx - wx)) -le 1 ] && [ $((gy - wy)) -ge -1 ] && [ $((gy - wy)) -le 1 ] ||
    e2e_fail "after $how the window starts at $got instead of $want"
  echo "ok: after $how the next start puts the window back at $got"
}

# End button.
P1=$(moved_to 100 150)
e2e_click EndButton
restart_restores "the End button" "$P1"
left_twips=$(stored Left)
e2e_check "Left is in twips: about 15 per pixel at 96 dpi" \
  awk -v l="$left_twips" -v x="${P1%% *}" -v d="$E2E_DPI" 'BEGIN { px = l * d / 1440; exit !(px > x - 12 && px <= x) }'

# File > Exit.
P2=$(moved_to 420 40)
xdotool windowactivate --sync "$E2E_WID" 2>/dev/null || true
e2e_keys alt+f x
restart_restores "File > Exit" "$P2"

# Zooming in moves a window near the screen's foot up, just enough to keep it on the
# screen; Ctrl+0 puts it back where it stood.
P4=$(moved_to 250 324)
read -r _ _ W1 _ < <(e2e_geometry "$E2E_WID")
inside_width_is() { local w; read -r _ _ w _ < <(e2e_geometry "$E2E_WID"); [ "$w" -eq "$1" ]; }
xdotool windowactivate --sync "$E2E_WID" 2>/dev/null || true
e2e_keys ctrl+plus ctrl+plus ctrl+plus
e2e_expect "Ctrl++ three times zooms the window to 1.75" 10 inside_width_is "$(e2e_calc "int($(e2e_tw 7455) * 1.75 + 0.5)")"
read -r _ zy _ zh < <(e2e_geometry "$E2E_WID")
e2e_check "the zoomed window moved up ($zy) and ends on the screen ($((zy + zh)) of $SCREEN_H)" \
  bash -c "[ $zy -lt ${P4#* } ] && [ $((zy + zh)) -le $SCREEN_H ]"
e2e_keys ctrl+0
e2e_expect "Ctrl+0 gives the start size back" 10 inside_width_is "$W1"
at_p4() { [ "$(position)" = "$P4" ]; }
e2e_expect "and the window stands where it stood before ($P4)" 10 at_p4

# The zoom outlives the program too. The next start measures its zoomed window, so the
# actual size is the one at the DPI the first start measured.
e2e_activate "$E2E_WID"
e2e_keys ctrl+plus ctrl+plus
e2e_expect "Ctrl++ twice zooms the window to 1.5" 10 inside_width_is "$(e2e_calc "int($(e2e_tw 7455) * 1.5 + 0.5)")"
e2e_keys alt+f x
rc=$(e2e_wait_app_exit 30) || e2e_fail "File > Exit did not end the zoomed program"
e2e_check "File > Exit stores the zoom ($(stored Zoom))" test "$(stored Zoom)" = 1.5
e2e_start_app
e2e_check "the next start comes back at 1.5 ($E2E_DPI dpi measured, told $E2E_TOLD_DPI)" \
  test "$E2E_DPI" -eq $((E2E_TOLD_DPI * 3 / 2))
e2e_keys ctrl+0
e2e_expect "Ctrl+0 gives that start the actual size ($(e2e_actual_width) px wide)" 10 e2e_at_actual_size
e2e_measure

# The window manager's close (openbox closes the active window on Alt+F4).
P3=$(moved_to 250 300)
xdotool windowactivate --sync "$E2E_WID" 2>/dev/null || true
e2e_keys alt+F4
restart_restores "closing the window" "$P3"

# A negative stored Top centres the window vertically; the stored Left still holds.
e2e_click EndButton
e2e_wait_app_exit 30 >/dev/null || e2e_fail "the End button did not end the program"
sed -i 's/^Top=.*/Top=-2000/' "$(e2e_settings_file)"
e2e_start_app
read -r x y w h < <(e2e_geometry "$E2E_WID")
centred_down_only() {
  [ $((2 * y + h - SCREEN_H)) -ge -60 ] && [ $((2 * y + h - SCREEN_H)) -le 60 ] && [ "$x" -eq "${P3%% *}" ]
}
e2e_check "a negative stored Top centres the window vertically and keeps Left (inside at $x, $y)" centred_down_only
