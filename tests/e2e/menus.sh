#!/usr/bin/env bash
# The menus as a user meets them: each window of the shell opens from its
# menu with mouse clicks (help, about, self test), Escape closes the about
# box and the self-test window, "Flash Text" > "Show" brings the phrase table
# to the top left, Ctrl+P brings up the print dialog,
# and Ctrl+Q in the help window quits
# the program through its usual quit, which writes the settings.
source "$(dirname "$0")/lib.sh"
BIN=${1:?usage: menus.sh path/to/glimmora}

start_xserver 1280x800
start_wm
start_app "$BIN"
win=$(wait_for_window Glimmora)

# choose MENU N TITLE: opens a menu by clicking its title, chooses its N-th
# item with the arrow keys and Return, then waits for the window titled TITLE.
choose() {
    open_menu "$1"
    for ((i = 0; i < $2; i++)); do xdotool key Down; done
    xdotool key Return
    wait_for_window "$3"
}

help=$(choose Help 1 Help)
read_geometry "$help" _ _ hw hh
((hw == 350)) || fail "the help window is $hw pixels wide"
screenshot help-window.png >/dev/null
about=$(choose Help 2 "About...")
screenshot about-box.png >/dev/null
selftest=$(choose Update 1 "Self Test")
screenshot self-test.png >/dev/null
table=$(choose Flash 1 "Flash Text Maintenance")
read_geometry "$table" x y _ _
[ "$x $y" = "50 110" ] || fail "Flash Text > Show put the phrase table at $x,$y"
screenshot phrase-table-from-menu.png >/dev/null

# Each window exists once: choosing the command again opens no second one.
choose Help 2 "About..." >/dev/null
wait_for_focus "$about" # the command has been handled: the box came to the front
[ "$(xdotool search --onlyvisible --name '^About\.\.\.$' | wc -l)" -eq 1 ] || fail "a second about box opened"

# Escape closes the about box and the self-test window, as it does a dialog.
lacks_window() {
    ! has_window "$1"
}
for title in About... "Self Test"; do
    shown=$(window_id "$title")
    [ -n "$shown" ] || fail "no window '$title' to close; windows: $(managed_titles | tr '\n' ',')"
    xdotool windowactivate --sync "$shown" key Escape
    wait_until 20 lacks_window "$title" || fail "Escape left the window '$title' open"
done

# Ctrl+P brings up the print dialog, Escape cancels it, and the help window
# it printed from is closed after.
activate "$help"
xdotool key ctrl+p
print=$(wait_for_window Print)
screenshot print-dialog.png >/dev/null
wait_for_focus "$print"
xdotool key Escape
wait_until 20 bash -c '! xdotool search --onlyvisible --name "^(Print|Help)$" >/dev/null' ||
    fail "the print dialog or the help window stayed open after Escape"
help=$(choose Help 1 Help)

# Quit from the help window's own menu bar, by its shortcut.
xdotool windowactivate --sync "$help" key ctrl+q
wait_for_exit 20 || fail "Ctrl+Q in the help window did not quit"
[ "$APP_STATUS" -eq 0 ] || fail "the program ended with status $APP_STATUS"
[ "$(wc -l <"$E2E_CONFIG/glimmora3.txt")" -eq 8 ] || fail "quitting did not write the settings"
echo "e2e menus: passed"
