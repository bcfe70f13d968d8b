#!/usr/bin/env bash
# Start-up as a user sees it: only the control window "Glimmora" appears, at
# its default place and size, with its menu bar; closing it ends the program cleanly.
source "$(dirname "$0")/lib.sh"
BIN=${1:?usage: startup.sh path/to/glimmora}

start_xserver 1280x800
start_wm
start_app "$BIN"

win=$(wait_for_window Glimmora)
# The band is the last thing start-up makes, once the control window has been
# drawn: any other window that start-up shows has been shown by then.
wait_for_overlay >/dev/null

titles=$(managed_titles)
[ "$titles" = "Glimmora" ] || fail "expected only the window Glimmora, the window manager shows: $titles"

wait_until 10 window_at "$win" 10 70 || fail "control window at $(window_geometry "$win"), expected 10,70"
read_geometry "$win" x y w h
# The content, 331 x 64, below the menu bar; the window as wide as the bar.
bar=$(bar_height "$win" 64)
((bar >= 15 && bar <= 40 && w >= 331)) || fail "control window is ${w}x${h}: no room for its menu bar and content"

# The window's face, once drawn, is not the white desktop, and the desktop around it is.
drawn() {
    shot=$(screenshot startup.png)
    [ "$(pixel "$shot" 150 100)" != "255,255,255" ]
}
wait_until 10 drawn || fail "no window drawn at the control window's place (see $shot)"
[ "$(pixel "$shot" 600 500)" = "255,255,255" ] || fail "something is drawn in the middle of the screen"

# Close it as a user does, with the window manager's close.
wmctrl -F -c Glimmora
wait_for_exit 20 || fail "the program did not end after its window was closed"
[ "$APP_STATUS" -eq 0 ] || fail "the program ended with status $APP_STATUS; log: $(cat "$E2E_TMP/app.log")"
echo "e2e startup: passed"
