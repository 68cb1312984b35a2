#!/usr/bin/env bash
# The Help menu at the right end of the menu bar: contents, search, help on help,
# the About box with its "About the Author" topic, and a program without its help file.
source "$(dirname "$0")/lib.sh"

e2e_start_x 1280x1024
read -r SCREEN_W SCREEN_H < <(e2e_screen_size)
e2e_start_app

help_menu() {  # KEY: an item of the Help menu by its access key
  xdotool windowactivate --sync "$E2E_WID" 2>/dev/null || true
  e2e_keys alt+h "$1"
}

# The Help menu's title stands at the right end of the menu bar.
shot=$(e2e_shot menubar)
read -r _ _ W _ < <(e2e_geometry "$E2E_WID")
menu_h=$E2E_MENU_H
help_at_right() {
  local right left
  right=$(e2e_pixels "$shot" "dark:$((W - 60)):2:$((W - 1)):$((menu_h - 3)):110")
  left=$(e2e_pixels "$shot" "dark:$((W / 2)):2:$((W - 70)):$((menu_h - 3)):110")
  [ "$right" -gt 5 ] && [ "$left" -eq 0 ]
}
e2e_check "the menu bar's right end carries a title (Help), with a gap before it" help_at_right

frame_of() {  # WINDOW: prints "X Y WIDTH HEIGHT" of its frame, the window manager's border included
  local x y w h l r t b
  read -r x y w h < <(e2e_geometry "$1")
  read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  echo $((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))
}

help_menu c
HELP=$(e2e_wait_window '^Vantrel Help' 30) || e2e_fail "Help > Contents opened no help window"
e2e_check "Help > Contents shows the contents topic, not a missing-file message" \
  e2e_retry 10 bash -c "xdotool getwindowname $HELP | grep -qx 'Vantrel Help - Vantrel Help: Contents'"
# Neither side of the centred main window has room for the viewer's full width here:
# it stands beside it all the same, narrower, and wholly on the screen.
beside_main() {
  local mx my mw mh hx hy hw hh
  read -r mx my mw mh < <(frame_of "$E2E_WID")
  read -r hx hy hw hh < <(frame_of "$HELP")
  echo "   main window frame $mx,$my ${mw}x$mh, help viewer frame $hx,$hy ${hw}x$hh"
  { [ $((hx + hw)) -le "$mx" ] || [ "$hx" -ge $((mx + mw)) ]; } &&
    [ "$hx" -ge 0 ] && [ $((hx + hw)) -le "$SCREEN_W" ] && [ "$hw" -ge 300 ]
}
e2e_check "the help viewer stands beside the main window without overlapping it" e2e_retry 5 beside_main

help_menu h
e2e_check "Help > Help on Help shows the topic on using help" \
  e2e_retry 10 bash -c "xdotool getwindowname $HELP | grep -qx 'Vantrel Help - Using Help'"

# One menu bar for keys and mouse: Left and Right move through every menu in order,
# wrapping, and open each with its first item active; hovering switches menus too.
bar_keys() {
  xdotool windowactivate --sync "$E2E_WID" 2>/dev/null || true
  e2e_keys "$@"
}
help_title_is() { e2e_retry 10 bash -c "xdotool getwindowname $HELP | grep -qx 'Vantrel Help - $1'"; }
bar_keys alt+l Right Return
e2e_check "Right from Lines opens Help (Return takes Contents)" help_title_is 'Vantrel Help: Contents'
help_menu h
bar_keys alt+f Left Return
e2e_check "Left from File wraps round to Help" help_title_is 'Vantrel Help: Contents'
help_menu h
bar_keys alt+l
LINES_MENU=$(e2e_wait_popup 10 "$HELP") || e2e_fail "Alt+L opened no Lines menu"
xdotool mousemove --window "$E2E_WID" "$((W - 25))" "$((menu_h / 2))"
e2e_wait_popup 10 "$HELP" "$LINES_MENU" >/dev/null || e2e_fail "hovering over Help while Lines is open opened no other menu"
e2e_keys Down Return
e2e_check "hovering over Help while Lines is open opens Help" help_title_is 'Vantrel Help: Contents'
help_menu h
bar_keys alt+h Left Left Down Return
e2e_check "Left from Help opens Lines, and Left again Element (its second item taken)" \
  e2e_wait_title '^Vantrel: Square, Corners' 10
bar_keys alt+e Return
e2e_wait_title '^Vantrel: Square, Sides' 10 || e2e_fail "Element > Square, Sides did not come back"

help_menu s
SEARCH=$(e2e_wait_window '^Search$' 20) || e2e_fail "Help > Search opened no search dialog"
echo "ok: Help > Search opens the search dialog"
xdotool windowactivate --sync "$SEARCH" 2>/dev/null || true
e2e_keys Escape
e2e_check "Escape closes the search dialog" e2e_wait_gone "$SEARCH" 10

# The About box: its frame centred on the screen within a pixel, wherever the main
# window stands and on its first showing; a click on the blocked main window leaves it
# active, so Enter and Escape still close it; "About the Author" opens topic 350 in the
# help viewer, which stays usable meanwhile.
about_frame_centred() {  # ABOUT: the frame's centre within one pixel of the screen's
  local fx fy fw fh
  read -r fx fy fw fh < <(frame_of "$1")
  echo "   About box frame $fx,$fy ${fw}x$fh on ${SCREEN_W}x$SCREEN_H"
  [ $((2 * fx + fw - SCREEN_W)) -ge -2 ] && [ $((2 * fx + fw - SCREEN_W)) -le 2 ] &&
    [ $((2 * fy + fh - SCREEN_H)) -ge -2 ] && [ $((2 * fy + fh - SCREEN_H)) -le 2 ]
}
open_about() {
  help_menu a
  ABOUT=$(e2e_wait_window '^About Vantrel$' 20) || e2e_fail "Help > About showed no About box"
  e2e_wait_active "$ABOUT" 10 || true
}
click_main() {  # a click on the main window's design area, which the About box blocks
  xdotool mousemove --window "$E2E_WID" "$(($(e2e_tw 4000) / 2))" "$((E2E_MENU_H + $(e2e_tw 2000)))" click 1
}
click_end() {  # a click on the End button, which the About box blocks
  xdotool mousemove --window "$E2E_WID" "$(($(e2e_tw 5520) + 20))" "$((E2E_MENU_H + $(e2e_tw 5445) + 10))" click 1
}
no_prompt() {  # no question box ("Vantrel") of the program shows
  local w
  for w in $(e2e_windows); do [ "$(xdotool getwindowname "$w" 2>/dev/null)" = Vantrel ] && return 1; done
  return 0
}

open_about
echo "ok: Help > About shows 'About Vantrel'"
e2e_check "the About box's frame is centred on its first showing" about_frame_centred "$ABOUT"
e2e_check "the About box is 4995 twips wide" test "$(e2e_geometry "$ABOUT" | cut -d' ' -f3)" -eq "$(e2e_tw 4995)"
# The program handles the click before the Escape after it: once the About box has
# gone, a click that got through would show (the window ended, asking, or retitled).
TITLE_BEFORE=$(e2e_title)
click_end
e2e_check "a click on the blocked End button leaves the About box active" e2e_wait_active "$ABOUT" 10
e2e_keys Escape
e2e_check "after that click Escape still closes the About box" e2e_wait_gone "$ABOUT" 10
main_untouched() { e2e_app_alive && e2e_window_shows "$E2E_WID" && [ "$(e2e_title)" = "$TITLE_BEFORE" ] && no_prompt; }
e2e_check "while the About box was open the End button did nothing" main_untouched

for at in "0 0" "$((SCREEN_W - W - 2)) $((SCREEN_H - $(e2e_geometry "$E2E_WID" | cut -d' ' -f4) - 22))" "300 120"; do
  xdotool windowmove --sync "$E2E_WID" $at 2>/dev/null || true
  sleep 0.3
  open_about
  e2e_check "with the main window at $(e2e_geometry "$E2E_WID" | cut -d' ' -f1-2) the About box's frame is centred" \
    about_frame_centred "$ABOUT"
  [ "$at" = "300 120" ] && break
  xdotool windowactivate --sync "$ABOUT" 2>/dev/null || true
  e2e_keys Escape
  e2e_wait_gone "$ABOUT" 10 || e2e_fail "Escape did not close the About box"
done

# "About the Author" (Command2) at 3060, 1620, 1695 x 375 twips in the box.
xdotool mousemove --window "$ABOUT" "$(($(e2e_tw 3060) + $(e2e_tw 1695) / 2))" "$(($(e2e_tw 1620) + $(e2e_tw 375) / 2))" click 1
e2e_check "'About the Author' shows topic 350 in the help window" \
  e2e_retry 10 bash -c "xdotool getwindowname $HELP | grep -qx 'Vantrel Help - About the Author'"
read -r hx hy hw hh < <(e2e_geometry "$HELP")
xdotool mousemove "$((hx + hw / 2))" "$((hy + hh / 2))" click 1
e2e_check "the help viewer takes the focus while the About box is open" e2e_wait_active "$HELP" 10
# Alt+Left goes back a topic: once the viewer has taken that key, the focus
# change before it has been handled by the program too.
e2e_keys alt+Left
went_back() { ! xdotool getwindowname "$HELP" | grep -qx 'Vantrel Help - About the Author'; }
e2e_check "the help viewer takes keys while the About box is open" e2e_retry 10 went_back
help_still_usable() { [ "$(xdotool getactivewindow)" = "$HELP" ] && e2e_windows | grep -qx "$ABOUT"; }
e2e_check "and keeps the focus, the About box staying open" help_still_usable
click_main
e2e_check "a click on the blocked main window makes the About box active" e2e_wait_active "$ABOUT" 10
e2e_keys Escape
e2e_check "and Escape closes it" e2e_wait_gone "$ABOUT" 10
open_about
click_main
e2e_keys Return
e2e_check "after a click on the main window Enter closes a fresh About box (OK)" e2e_wait_gone "$ABOUT" 10

# Ending the program closes the help window with it.
e2e_click EndButton
e2e_answer_prompt alt+d   # an Element item was taken above: Discard
rc=$(e2e_wait_app_exit 30) || e2e_fail "the End button did not end the program"
e2e_check "the program ends cleanly with its help window open" test "$rc" -eq 0

# Without a help file beside it (a link to the same program in an empty folder),
# Help > Contents says so and the program goes on.
mkdir -p "$E2E_DIR/nohelp"
ln "$E2E_BIN" "$E2E_DIR/nohelp/vantrel" 2>/dev/null || cp "$E2E_BIN" "$E2E_DIR/nohelp/vantrel"
e2e_start_app "$E2E_DIR/nohelp/vantrel"
help_menu c
HELP=$(e2e_wait_window '^Vantrel Help' 30) || e2e_fail "Help > Contents opened no help window"
missing_reported() {
  local t
  t=$(xdotool getwindowname "$HELP")
  [ "$t" != "Vantrel Help - Vantrel Help: Contents" ] && [[ $t == "Vantrel Help - "* ]]
}
if [ -e "$(e2e_cache_value CMAKE_INSTALL_PREFIX)/share/vantrel/vantrel.hlp" ]; then
  echo "note: an installed help file exists under the install prefix; the program may use it"
else
  e2e_check "without its help file the help window reports it ('$(xdotool getwindowname "$HELP")')" \
    e2e_retry 10 missing_reported
fi
# The help window takes the focus as it shows, and the window manager may hand it
# over a second time after the main window was activated again; then the menu
# keys reach the help window, and the choice is made once more.
help_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$HELP" ]; }
e2e_retry 5 help_active || true
choose_circle() { e2e_choose_type 5; e2e_wait_title '^Vantrel: Circle( - .+)?$' 4; }
e2e_check "and the program goes on working" e2e_retry 2 choose_circle
