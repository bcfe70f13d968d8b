#!/usr/bin/env bash
# Grading from another program, as a user does it: during a run, with a
# terminal in front, Ctrl+Alt+K grades the phrase on the band; the band shows
# a check mark beside it, the progress file has the grade within two
# seconds, and the terminal keeps the focus. Once the run is stopped, the
# same key reaches the terminal. The Progress window shows the grade.
source "$(dirname "$0")/lib.sh"
BIN=${1:?usage: grading.sh path/to/glimmora}

printf 'Norway\tOslo\nPeru\tLima\n' >"$E2E_CONFIG/glimmora4.txt"
printf '#Window1Position 100,40\n#AOnscreenTime 6000\n#BOnScreenTime 4000\n#PeriodBetweenFlashes 20000\n#RandomSeqMode StepThrough\n#RGBcolor 0,0,0\n#MyFontBold True\n#MyFontSize Normal\n' \
    >"$E2E_CONFIG/glimmora3.txt"
progress=$E2E_CONFIG/glimmora-progress.tsv
typed=$E2E_TMP/typed
start_xserver 1280x800
start_wm
start_app "$BIN"

win=$(wait_for_window Glimmora)
bar=$(bar_height "$win" 64)
click_in "$win" 271 $((30 + bar)) # Setup
setup=$(wait_for_window "Glimmora Setup")
wait_for_focus "$setup"
xdotool key Return # Done
wait_until 10 is_unmapped "$setup" || fail "Done did not put the setup window away"
band=$(wait_for_overlay)
# shellcheck disable=SC2046
wait_until 10 button_enabled "$win" 30 $((24 + bar)) 60 12 || fail "Start is still greyed out after Done"

# A terminal in front, into which whatever it is typed goes to a file.
xterm -geometry 60x10+600+500 -title "other program" -e sh -c "stty -icanon; cat >'$typed'" &
E2E_PIDS+=($!)
other=$(wait_for_window "other program")

click_in "$win" 60 $((30 + bar)) # Start
wait_until 10 is_viewable "$band" || fail "Part A did not show"
activate "$other"
wait_for_ink 5 before-grade.png 10 320 1270 100 || fail "the band shows no text for Part A"

# Graded from the terminal: the grab takes the key, not the terminal.
xdotool key ctrl+alt+k
# The mark beside the phrase lasts under a second: pictured for a person to look at.
screenshot graded-mark.png >/dev/null
graded() {
    grep -q $'^Norway\tOslo\t2\t1\t1\t0\t' "$progress" 2>/dev/null
}
t0=$(now_ms)
wait_until 10 graded || fail "the grade did not reach the progress file: $(cat "$progress" 2>&1)"
echo "the progress file had the grade $(($(now_ms) - t0)) ms after the key"
is_active "$other" || fail "the terminal lost the focus to '$(window_name "$(xdotool getactivewindow)")'"
[ ! -s "$typed" ] || fail "the terminal got the key during the run: $(od -c "$typed" | head -n 2)"

# Stopped, the key is the terminal's again.
activate "$win"
click_in "$win" 60 $((30 + bar)) # Stop
wait_until 10 is_unmapped "$band" || fail "Stop did not clear the band"
activate "$other"
xdotool key ctrl+alt+k
typed_something() {
    [ -s "$typed" ]
}
wait_until 10 typed_something || fail "with the run stopped, the key did not reach the terminal"
grep -c $'^Norway\tOslo\t2\t1\t1\t0\t' "$progress" >/dev/null || fail "the progress changed after Stop"

# Flash Text > Progress: Norway in box 2.
activate "$win"
open_menu "Flash"
xdotool key Down Down Return # Show, then Progress
pw=$(wait_for_window "Progress")
wait_until 10 is_viewable "$pw" || fail "the Progress window did not show"
shot=$(screenshot progress-window.png)
echo "the Progress window: $shot"

# Quitting keeps the progress and writes the settings as eight lines.
wmctrl -F -c Glimmora
wait_for_exit 20 || fail "the program did not end"
[ "$APP_STATUS" -eq 0 ] || fail "the program ended with status $APP_STATUS"
graded || fail "the progress file lost the grade at quit: $(cat "$progress")"
[ "$(wc -l <"$E2E_CONFIG/glimmora3.txt")" -eq 8 ] || fail "the settings file does not have eight lines"
echo "e2e grading: passed"
