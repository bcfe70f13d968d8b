#!/usr/bin/env bash
# The command line steering the running program, as a desktop shortcut bound
# to a command does: each command's exit status, its message when it does not
# apply, and its effect on the band and the control window's buttons; the
# commands when nothing runs, without a display; two commands at once.
source "$(dirname "$0")/lib.sh"
BIN=${1:?usage: commands.sh path/to/glimmora}

printf 'Norway\tOslo\nPeru\tLima\n' >"$E2E_CONFIG/glimmora4.txt"
printf '#Window1Position 100,40\n#AOnscreenTime 6000\n#BOnScreenTime 4000\n#PeriodBetweenFlashes 20000\n#RandomSeqMode StepThrough\n#RGBcolor 0,0,0\n#MyFontBold True\n#MyFontSize Normal\n' \
    >"$E2E_CONFIG/glimmora3.txt"
export XDG_CONFIG_HOME="$E2E_CONFIG"

# run_command EXPECTED_STATUS OPTION...: runs the program with the options and
# checks its exit status; its standard error is left in ERR.
run_command() {
    local expected=$1 status=0
    shift
    "$BIN" "$@" >"$E2E_TMP/out" 2>"$E2E_TMP/err" || status=$?
    ERR=$(cat "$E2E_TMP/err")
    [ "$status" = "$expected" ] ||
        fail "glimmora $* ended with $status, not $expected; it said: $ERR $(cat "$E2E_TMP/out")"
    echo "glimmora $* -> $status ${ERR:+($ERR)}"
}

# Nothing runs, and there is no display: a command needs none.
(
    unset DISPLAY WAYLAND_DISPLAY
    run_command 1 --toggle
    [ "$ERR" = "Glimmora is not running." ] || fail "--toggle with nothing running said: $ERR"
    run_command 0 --help
    grep -q -- '--toggle' "$E2E_TMP/out" || fail "--help does not list --toggle"
    run_command 0 --version
    grep -q '^Glimmora [0-9]' "$E2E_TMP/out" || fail "--version said: $(cat "$E2E_TMP/out")"
    run_command 1 --stop --start
    [[ "$ERR" == *"one command at a time"* ]] || fail "two commands together said: $ERR"
    run_command 1 --no-such-option
    # A command's name without its dashes is a mistake, not a start.
    run_command 1 start
    [ "$ERR" = "Did you mean --start?" ] || fail "'glimmora start' said: $ERR"
)

start_xserver 1280x800
start_wm
start_app "$BIN"
win=$(wait_for_window Glimmora)
bar=$(bar_height "$win" 64)
band=$(wait_for_overlay)

# Start waits for Setup, from the command line as on the button.
run_command 1 --start
[[ "$ERR" == *Setup* ]] || fail "--start before Setup said: $ERR"
click_in "$win" 271 $((30 + bar)) # Setup
setup=$(wait_for_window "Glimmora Setup")
wait_for_focus "$setup"
xdotool key Return # Done
wait_until 10 is_unmapped "$setup" || fail "Done did not put the setup window away"
wait_until 10 button_enabled "$win" 30 $((24 + bar)) 60 12 || fail "Start is still greyed out after Done"

# pause_caption: what the control window's Pause/Continue button reads.
pause_reads() {
    screenshot buttons.png >/dev/null
    local x y _w _h
    read_geometry "$win" x y _w _h
    reads "$E2E_ARTIFACTS/buttons.png" $((x + 125)) $((y + bar + 20)) 80 20 "$1"
}

run_command 0 --start
wait_until 10 is_viewable "$band" || fail "--start showed no phrase"
wait_for_ink 5 commands-started.png 10 320 1270 100 || fail "the band shows no text after --start"
run_command 1 --start
[ "$ERR" = "A run is already on." ] || fail "--start during a run said: $ERR"

run_command 0 --pause
wait_until 10 pause_reads 'Continue' || fail "the control window's button reads '$OCR_TEXT' after --pause"
screenshot commands-paused.png >/dev/null
run_command 1 --pause
[ "$ERR" = "The run is already paused." ] || fail "--pause while paused said: $ERR"
run_command 0 --continue
wait_until 10 pause_reads 'Pause' || fail "the button reads '$OCR_TEXT' after --continue"
run_command 1 --continue
[ "$ERR" = "The run is not paused." ] || fail "--continue during a run said: $ERR"

# Graded: the progress file has it soon after (the phrase Continue showed, Peru).
run_command 0 --knew
graded() {
    grep -q $'^Peru\tLima\t2\t' "$E2E_CONFIG/glimmora-progress.tsv" 2>/dev/null
}
wait_until 10 graded || fail "--knew did not reach the progress file"

# Two at once: both answered, one after the other (paused, then continued).
"$BIN" --toggle 2>"$E2E_TMP/err1" &
first=$!
"$BIN" --toggle 2>"$E2E_TMP/err2" &
second=$!
wait "$first" || fail "the first of two --toggle failed: $(cat "$E2E_TMP/err1")"
wait "$second" || fail "the second of two --toggle failed: $(cat "$E2E_TMP/err2")"
wait_until 10 pause_reads 'Pause' || fail "after two --toggle the button reads '$OCR_TEXT'"
run_command 0 --toggle
wait_until 10 pause_reads 'Continue' || fail "--toggle did not pause: the button reads '$OCR_TEXT'"

# The phrase table opened during a run holds it, and everything says so:
# the control window, and --continue, which goes on at once.
run_command 0 --continue
wait_until 10 pause_reads 'Pause' || fail "the button reads '$OCR_TEXT' after --continue"
run_command 0 --show-table
table=$(wait_for_window "Flash Text Maintenance")
# The table opens over the control window: the control window brought to the front, as a user would.
wmctrl -i -a "$win"
wait_until 10 pause_reads 'Continue' || fail "the button reads '$OCR_TEXT' while the table holds the run"
held_note() {
    screenshot held.png >/dev/null
    local x y _w _h
    read_geometry "$win" x y _w _h
    # The first line of the note under the buttons.
    reads "$E2E_ARTIFACTS/held.png" $((x + 20)) $((y + bar + 64 + 9)) 300 18 'Held while the phrase table is open'
}
wait_until 10 held_note || fail "the control window does not say the run is held: '$OCR_TEXT'"
screenshot commands-held.png >/dev/null
run_command 1 --start
[ "$ERR" = "A run is already on." ] || fail "--start while held said: $ERR"
run_command 0 --continue
wait_until 10 pause_reads 'Pause' || fail "the button reads '$OCR_TEXT' after --continue of a held run"
wait_until 10 is_viewable "$band" || fail "--continue of a held run showed no phrase"
# Held again, then the table closed: the run goes on by itself.
run_command 0 --show-table
wmctrl -i -a "$win"
wait_until 10 pause_reads 'Continue' || fail "the button reads '$OCR_TEXT' when the table was shown again"
wmctrl -i -c "$table"
wait_until 10 window_gone "$table" || fail "the phrase table did not close"
wait_until 10 pause_reads 'Pause' || fail "the button reads '$OCR_TEXT' after the table closed"

# Words that are not options: refused while Glimmora runs too, never taken for a start.
run_command 1 start
[ "$ERR" = "Did you mean --start?" ] || fail "'glimmora start' during a run said: $ERR"
run_command 1 hello
[[ "$ERR" == *"takes no file names or other words"*--toggle* ]] || fail "'glimmora hello' said: $ERR"

run_command 0 --stop
wait_until 10 is_unmapped "$band" || fail "--stop did not clear the band"
run_command 1 --stop
[ "$ERR" = "No run is on." ] || fail "--stop without a run said: $ERR"

run_command 0 --show-table
wait_for_window "Flash Text Maintenance" >/dev/null
screenshot commands-table.png >/dev/null

# Quit: done once the program has ended, its files saved.
run_command 0 --quit
# --quit returns once the program has ended, not before.
! e2e_running "$APP_PID" || fail "--quit returned while the program still runs"
wait_for_exit 20 || fail "the program still runs after --quit"
[ "$APP_STATUS" = 0 ] || fail "the program ended with $APP_STATUS"
[ "$(wc -l <"$E2E_CONFIG/glimmora3.txt")" = 8 ] || fail "the settings file is not eight lines after --quit"
run_command 1 --stop
[ "$ERR" = "Glimmora is not running." ] || fail "--stop after the quit said: $ERR"
echo "PASS"
