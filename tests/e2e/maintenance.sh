#!/usr/bin/env bash
# The phrase table as a user meets it: with an empty store file the program
# says so, then opens the maintenance window beside the control window; a
# phrase typed into the two fields is added with Return; a cell still being
# edited when the window closes is saved with the table; an unchanged table
# is not written over a hand-made file.
source "$(dirname "$0")/lib.sh"
BIN=${1:?usage: maintenance.sh path/to/glimmora}

: >"$E2E_CONFIG/glimmora4.txt"
start_xserver 1280x800
start_wm
start_app "$BIN"

# Start-up stops at the message about the empty table.
box=$(wait_for_window Glimmora)
xprop -id "$box" _NET_WM_WINDOW_TYPE | grep -q DIALOG ||
    fail "the control window showed before the message about the empty table"
screenshot empty-table-message.png >/dev/null
activate "$box"
xdotool key Return
wait_until 10 is_unmapped "$box" || fail "the message did not close"
win=$(wait_for_window Glimmora)
bar=$(bar_height "$win" 64)
((bar >= 15 && bar <= 40)) || fail "the control window's menu bar is $bar pixels high"
table=$(wait_for_window "Flash Text Maintenance")
# At 340, 47, or, where the control window (widened by its menu bar) reaches
# that far, its frame 10 pixels right of the control window's.
read_geometry "$win" cx _ cw _
left=340 right=340
((cx + cw + 10 <= 340)) || left=$((cx + cw + 10)) right=$((cx + cw + 10 + 10))
placed() {
    read_geometry "$table" x y w h
    ((x >= left && x <= right)) && [ "$y $w $h" = "47 622 $((385 + bar))" ]
}
wait_until 10 placed ||
    fail "maintenance window at $x $y ${w}x$h, expected $left (to $right) 47 622x$((385 + bar))"

# Typed keys go to the window with the focus: the table's, as a user's click
# on it would make it.
activate "$table"
click_in "$table" 160 $((258 + bar))   # the Part A field
xdotool type --delay 20 "Spain"
click_in "$table" 450 $((258 + bar))   # the Part B field
xdotool type --delay 20 "Madrid"
xdotool key Return          # "Add Row" is now the default button
row_count() {
    local shot
    shot=$(screenshot maintenance.png)
    convert "$shot" -crop 65x20+$((x + 189))+$((y + bar + 205)) +repage -scale 400% -colorspace Gray -threshold 60% png:- |
        tesseract stdin - --psm 7 2>/dev/null | tr -dc '0-9'
}
count_is_one() { [ "$(row_count)" = "1" ]; }
wait_until 10 count_is_one || fail "the row count reads '$(row_count)' after adding one row"

# Double-click the Part B cell and retype it, then close the window without
# pressing Return: what was typed is kept.
click_in "$table" 456 $((45 + bar))
xdotool click --repeat 2 --delay 80 1
# The selected row is drawn blue across; the cell's editor, white.
editor_open() {
    shot=$(screenshot cell-editor.png)
    [ "$(pixel "$shot" $((x + 540)) $((y + bar + 45)))" = "255,255,255" ]
}
wait_until 10 editor_open || fail "double-clicking the Part B cell did not open its editor (see $shot)"
xdotool key ctrl+a
xdotool type --delay 20 "Barcelona"
OCR_TEXT=""
cell_reads_barcelona() {
    shot=$(screenshot cell-being-edited.png)
    # The text cursor may be read as a letter after the text.
    reads "$shot" $((x + 312)) $((y + bar + 36)) 250 18 '^Barcelona[|lI]?$'
}
wait_until 10 cell_reads_barcelona || fail "the cell being edited reads '$OCR_TEXT' (see $shot)"
wmctrl -F -c "Flash Text Maintenance"
wait_until 10 grep -q . "$E2E_CONFIG/glimmora4.txt" || fail "closing the window did not save the table"
printf 'Spain\tBarcelona\n' | cmp -s - "$E2E_CONFIG/glimmora4.txt" ||
    fail "the store file holds: $(od -c "$E2E_CONFIG/glimmora4.txt" | head -3)"

wmctrl -F -c Glimmora
wait_for_exit 20 || fail "the program did not end"
[ "$APP_STATUS" -eq 0 ] || fail "the program ended with status $APP_STATUS"

# A store file edited by hand, holding more than the table reads (a third
# column, lines after an empty line, a letter that is not UTF-8), is left
# alone by a start and a quit that change nothing.
printf 'Norway\tOslo\nPeru\tLima\tcomment\n\nSpain\tMadrid\nK\xf6ln\tK\xf6ln\n' >"$E2E_CONFIG/glimmora4.txt"
cp "$E2E_CONFIG/glimmora4.txt" "$E2E_TMP/hand-made.txt"
start_app "$BIN"
wait_for_window Glimmora >/dev/null
# Start-up is over once its last window, the band's, has been made.
wait_for_overlay >/dev/null
wmctrl -F -c Glimmora
wait_for_exit 20 || fail "the program did not end"
[ "$APP_STATUS" -eq 0 ] || fail "the program ended with status $APP_STATUS"
cmp -s "$E2E_TMP/hand-made.txt" "$E2E_CONFIG/glimmora4.txt" ||
    fail "quitting rewrote the unchanged store file: $(od -c "$E2E_CONFIG/glimmora4.txt" | head -3)"
[ ! -e "$E2E_CONFIG/glimmora4.txt.bak" ] || fail "a backup was made though nothing changed"
echo "e2e maintenance: passed"
