#!/usr/bin/env bash
# A screen too small for the window: at 192 dpi on 640 x 480 the centred window
# would stand above and left of the screen; and a stored position near the far
# corner would leave only a sliver. Either way the title bar and the menu bar
# start on the screen, so that the window can be moved and ended.
source "$(dirname "$0")/lib.sh"

e2e_start_x 640x480
read -r SCREEN_W SCREEN_H < <(e2e_screen_size)

frame_top() {  # the height of the window manager's frame above the inside
  xprop -id "$E2E_WID" _NET_FRAME_EXTENTS 2>/dev/null | awk -F'[=,]' '{ gsub(/ /, ""); print $4 + 0 }'
}
bars_on_screen() {  # WHAT: the frame's top-left corner and the menu bar lie on the screen
  local x y w h top
  read -r x y w h < <(e2e_geometry "$E2E_WID")
  top=$(frame_top)
  echo "  $1: inside at $x,$y (${w}x$h), frame $top px above, menu bar $E2E_MENU_H px, screen ${SCREEN_W}x$SCREEN_H"
  [ "$x" -ge 0 ] && [ $((y - top)) -ge 0 ] && [ $((x + 100)) -le "$SCREEN_W" ] &&
    [ $((y + E2E_MENU_H)) -le "$SCREEN_H" ]
}

QT_FONT_DPI=192 e2e_start_app
e2e_check "at $E2E_DPI dpi the title bar and menu bar start on the screen" bars_on_screen "centred"
# The menu bar answers: File > Exit ends the program.
xdotool windowactivate --sync "$E2E_WID" 2>/dev/null || true
e2e_keys alt+f x
rc=$(e2e_wait_app_exit 30) || e2e_fail "File > Exit did not end the program"
e2e_check "File > Exit ends the program (exit code $rc)" test "$rc" = 0

# A stored position near the far corner, in twips at 96 dpi.
conf=$(e2e_settings_file) || e2e_fail "no settings file was written"
sed -i "s/^Top=.*/Top=$(((SCREEN_H - 5) * 15))/; s/^Left=.*/Left=$(((SCREEN_W - 5) * 15))/" "$conf"
e2e_start_app
e2e_check "a position near the far corner still shows the bars" bars_on_screen "stored"
e2e_check "the program is still running" e2e_app_alive
