#!/usr/bin/env bash
# Importing decks as a user does it: File > Import... from the control
# window opens the phrase table and Qt's file dialog; a flashcard package of
# the newest generation, chosen there, is previewed in "Import Phrases"; its
# pairs (HTML made plain, cloze deletions made pairs) join the table, which
# is saved when its window closes. Then a CSV file the same way, replacing
# the table.
source "$(dirname "$0")/lib.sh"
BIN=${1:?usage: import.sh path/to/glimmora path/to/make_deck}
MAKE_DECK=${2:?usage: import.sh path/to/glimmora path/to/make_deck}

deck="$E2E_TMP/decks/Sample deck.apkg"
mkdir -p "$E2E_TMP/decks"
"$MAKE_DECK" "$deck" --generation newest --notes 20 || fail "make_deck could not write the package"
printf 'Spain\tMadrid\n' >"$E2E_CONFIG/glimmora4.txt"

start_xserver 1280x800
start_wm
start_app "$BIN"
win=$(wait_for_window Glimmora)
wait_for_overlay >/dev/null

# preview_reads PATTERN FILE: whether the preview's text, read as a block
# from a new screenshot FILE, matches PATTERN.
preview_reads() {
    local px py pw ph
    shot=$(screenshot "$2")
    read_geometry "$preview" px py pw ph
    OCR_TEXT=$(convert "$shot" -crop "${pw}x${ph}+$px+$py" +repage -scale 200% -colorspace Gray png:- |
        tesseract stdin - --psm 6 2>/dev/null | tr '\n' ' ')
    [[ "$OCR_TEXT" =~ $1 ]]
}

# import_file PATH: File > Import... in the control window, PATH typed into the file dialog.
import_file() {
    activate "$win"
    open_menu File
    # Print Help, then Import...
    xdotool key Down Down Return
    local chooser
    chooser=$(wait_for_window "Choose a Deck to Import")
    activate "$chooser"
    # The file name field has the focus.
    xdotool type --delay 10 "$1"
    xdotool key Return
    wait_until 10 window_gone "$chooser" || wait_until 10 is_unmapped "$chooser" ||
        fail "the file dialog did not close (see $(screenshot file-dialog.png))"
}

import_file "$deck"
preview=$(wait_for_window "Import Phrases" 30)
OCR_TEXT=""
# The preview: 20 basic notes, two cloze notes giving three pairs, two
# notes of four fields: 25 pairs, all new.
says_pairs() { preview_reads '25 new pairs to add to the table' import-preview.png; }
wait_until 10 says_pairs || fail "the preview reads '$OCR_TEXT' (see $shot)"
activate "$preview"
xdotool key Return # Import is the default button
wait_until 10 is_unmapped "$preview" || fail "the preview did not close on Return"
table=$(wait_for_window "Flash Text Maintenance")
wmctrl -F -c "Flash Text Maintenance"
wait_until 10 window_gone "$table" || wait_until 10 is_unmapped "$table" || fail "the table's window did not close"
store=$E2E_CONFIG/glimmora4.txt
has_line() { grep -qxF "$1" "$store"; }
for line in $'Spain\tMadrid' $'word 17\tmeaning 17 x' $'The capital of France is [...].\tParis' \
    $'[...] boils at 100 °C.\tWater' $'Water boils at [temperature].\t100 °C' $'猫\tねこ'; do
    wait_until 10 has_line "$line" || fail "the saved table lacks '$line': $(head -c 600 "$store")"
done
[ "$(wc -l <"$store")" -eq 26 ] || fail "the saved table has $(wc -l <"$store") lines, not 26"

# A CSV of a spreadsheet (semicolons, a quoted field with a line break),
# replacing the table. Its first line names the columns in words the
# program does not know: the user says so with the tick box.
csv=$E2E_TMP/decks/capitals.csv
printf 'Country;Capital\r\nNorway;Oslo\r\n"Peru";"Lima\r\n(Rímac)"\r\n' >"$csv"
import_file "$csv"
preview=$(wait_for_window "Import Phrases" 30)
activate "$preview"
# "The first line names the columns", "Replace the table".
xdotool key alt+f alt+r
says_replace() { preview_reads '2 pairs: they will replace the table' import-csv-preview.png; }
wait_until 10 says_replace || fail "the CSV preview reads '$OCR_TEXT' (see $shot)"
xdotool key alt+i # Import
wait_until 10 is_unmapped "$preview" || fail "the CSV preview did not close on Alt+I"
table=$(wait_for_window "Flash Text Maintenance")
wmctrl -F -c "Flash Text Maintenance"
replaced() { [ "$(cat "$store")" = $'Norway\tOslo\nPeru\tLima (Rímac)' ]; }
wait_until 10 replaced || fail "the saved table holds: $(head -c 300 "$store")"

wmctrl -F -c Glimmora
wait_for_exit 20 || fail "the program did not end"
[ "$APP_STATUS" -eq 0 ] || fail "the program ended with status $APP_STATUS"
echo "e2e import: passed"
