#!/usr/bin/env bash
# The tray icon as a user meets it, with trayer as the desktop's tray: the
# icon is embedded, greyed out while no run is on; its menu opens the setup
# window and then starts the run (the icon turns green with a "play" badge)
# and stops it, opens the phrase table; a click on the icon brings the control
# window forward; Quit ends the program, which writes its settings. Before
# that, with no tray at all, the program starts and quits without a word
# about a tray.
source "$(dirname "$0")/lib.sh"
BIN=${1:?usage: tray.sh path/to/glimmora}

start_xserver 1280x800
start_wm

# No tray: the control window as ever, and nothing said about a tray.
start_app "$BIN"
win=$(wait_for_window Glimmora)
screenshot no-tray.png >/dev/null
wmctrl -i -c "$win"
wait_for_exit 20 || fail "closing the control window did not quit the program without a tray"
[ "$APP_STATUS" -eq 0 ] || fail "without a tray the program ended with status $APP_STATUS"
! grep -i tray "$E2E_TMP/app.log" >&2 || fail "without a tray the program wrote the lines above"

# A tray along the top edge of the screen, at the right.
trayer --edge top --align right --widthtype request --height 24 --SetDockType true \
    >"$E2E_TMP/trayer.log" 2>&1 &
E2E_PIDS+=($!)
tray_panel() {
    local ids
    ids=$(xdotool search --onlyvisible --class '^trayer$' 2>/dev/null) || return 1
    [ -n "$ids" ] || return 1
    echo "${ids%%$'\n'*}"
}
wait_until 20 tray_panel || fail "trayer did not start: $(cat "$E2E_TMP/trayer.log")"
panel=$(tray_panel)

rm -f "$E2E_CONFIG/glimmora3.txt"
start_app "$BIN"
win=$(wait_for_window Glimmora)

# The program's window inside the tray's panel: the icon, once embedded.
tray_icon() {
    local id
    for id in $(xwininfo -tree -id "$panel" 2>/dev/null | awk '$1 ~ /^0x/ && $2 ~ /^"/ { print $1 }'); do
        [ "$(xdotool getwindowpid "$id" 2>/dev/null)" = "$APP_PID" ] && is_viewable "$id" && {
            echo "$id"
            return 0
        }
    done
    return 1
}
wait_until 20 tray_icon || fail "no icon of the program in the tray; the panel holds: $(xwininfo -tree -id "$panel")"
icon=$(tray_icon)
read_geometry "$icon" ix iy iw ih
((iw >= 16 && ih >= 16)) || fail "the tray icon is ${iw}x$ih"

# How many pixels of the icon are of a strong green: the "play" badge.
green_in_icon() {
    convert "$1" -crop "${iw}x$ih+$ix+$iy" +repage -fx 'g > 0.45 && g > r + 0.2 && g > b + 0.2' \
        -format "%[fx:int(mean*w*h+0.5)]" info:
}
# Whether the icon's picture is drawn at all (not the panel's plain background).
icon_drawn() {
    (($(convert "$1" -crop "${iw}x$ih+$ix+$iy" +repage -colorspace Gray -format "%[fx:int(1000*standard_deviation)]" info:) > 50))
}
icon_running() {
    shot=$(screenshot tray-running.png)
    (($(green_in_icon "$shot") >= iw * ih / 10))
}
icon_stopped() {
    shot=$(screenshot tray-stopped.png)
    icon_drawn "$shot" && (($(green_in_icon "$shot") == 0))
}
shot=""
wait_until 10 icon_stopped || fail "the tray icon is not the stopped one (see $shot)"

# tray_menu: opens the icon's menu with a right click; its window in MENU.
tray_menu() {
    local before id
    # A search fails now and then while the program makes or drops a window
    # (on a slow sanitizer build the more often): it is tried again.
    app_windows() { xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | sort; }
    take_before() { before=$(app_windows); }
    wait_until 10 take_before || fail "the program's windows could not be listed"
    xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) click 3
    e2e_menu_window() {
        local now
        now=$(app_windows) || return 1
        id=$(comm -13 <(echo "$before") <(echo "$now") | grep -vx "$((win))" | head -n 1)
        [ -n "$id" ]
    }
    wait_until 10 e2e_menu_window || fail "a right click on the tray icon opened no menu"
    MENU=$id
}

# choose ITEM: opens the icon's menu and clicks the item whose first word is ITEM.
choose() {
    tray_menu
    local mx my mw mh pos="" shot
    # The menu is mapped before it is drawn (or placed), on a slow build the
    # more so: read until the item shows.
    item_shown() {
        read_geometry "$MENU" mx my mw mh
        shot=$(screenshot "tray-menu-$1.png")
        pos=$(convert "$shot" -crop "${mw}x$mh+$mx+$my" +repage -scale 300% png:- | tesseract stdin - tsv 2>/dev/null |
            awk -F'\t' -v w="$1" 'NR > 1 && index($12, w) == 1 { print int(($7 + $9 / 2) / 3), int(($8 + $10 / 2) / 3); exit }')
        [ -n "$pos" ]
    }
    wait_until 10 item_shown "$1" || fail "menu $MENU ($(window_name "$MENU")) at $mx,$my ${mw}x$mh: no item '$1' in the tray menu (see $shot)"
    read -r px py <<<"$pos"
    xdotool mousemove $((mx + px)) $((my + py)) click 1
    wait_until 10 is_unmapped "$MENU" || fail "the tray menu stayed open after choosing '$1'"
}

# Setup... opens the setup window; Done there lets the run start.
choose Setup
setup=$(wait_for_window "Glimmora Setup")
wait_for_focus "$setup"
xdotool key Return # "Done"
wait_until 10 is_unmapped "$setup" || fail "Done did not put the setup window away"

# Start from the tray: the icon turns green; Stop: grey again.
choose Start
wait_until 20 icon_running || fail "the tray icon does not show the run (see $shot)"
choose Stop
wait_until 20 icon_stopped || fail "the tray icon still shows a run after Stop (see $shot)"

# Phrase Table opens the phrase table; a click on the icon brings the control window forward.
choose Phrase
table=$(wait_for_window "Flash Text Maintenance")
activate "$table"
xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) click 1
wait_for_focus "$win"

# Quit ends the program as its menus' Quit does.
choose Quit
wait_for_exit 20 || fail "Quit in the tray menu did not end the program"
[ "$APP_STATUS" -eq 0 ] || fail "after Quit in the tray menu the program ended with status $APP_STATUS"
[ "$(wc -l <"$E2E_CONFIG/glimmora3.txt")" -eq 8 ] || fail "quitting from the tray did not write the settings"
echo "e2e tray: passed"
