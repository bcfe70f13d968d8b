#!/usr/bin/env bash
# A run as a user sees it, on a real X server with a window manager and no
# compositor: Setup, Done, Start; Part A of the first phrase flashes in the
# middle of the screen, then its Part B; the down-arrow key pauses and
# continues the run while another program has the focus; quitting writes the
# settings file.
source "$(dirname "$0")/lib.sh"
BIN=${1:?usage: flash.sh path/to/glimmora}

printf 'Norway\tOslo\nPeru\tLima\n' >"$E2E_CONFIG/glimmora4.txt"
printf '#Window1Position 100,40\n#AOnscreenTime 4000\n#BOnScreenTime 4000\n#PeriodBetweenFlashes 12000\n#RandomSeqMode StepThrough\n#RGBcolor 0,0,0\n#MyFontBold True\n#MyFontSize Normal\n' \
    >"$E2E_CONFIG/glimmora3.txt"
start_xserver 1280x800
start_wm
start_app "$BIN"

win=$(wait_for_window Glimmora)
wait_until 10 window_at "$win" 40 100 ||
    fail "control window at $(window_geometry "$win"), expected the saved 40,100"
read_geometry "$win" x y _ _

# Setup shows the setup window 20 pixels right of and below the control window.
bar=$(bar_height "$win" 64)
click_in "$win" 271 $((30 + bar))
setup=$(wait_for_window "Glimmora Setup")
read_geometry "$setup" sx sy sw sh
[ "$sx $sy $sh" = "60 120 $((465 + bar))" ] && ((sw >= 335)) || fail "setup window at $sx $sy ${sw}x$sh"
# 4000 ms shows as "4 sec" (OCR may read the s as a 5).
part_a_label_reads_4() {
    label=$(ocr "$(screenshot setup.png)" $((sx + 217)) $((sy + bar + 20)) 60 20)
    [[ "$label" =~ ^4\ [s5]ec$ ]]
}
label=""
wait_until 10 part_a_label_reads_4 || fail "Part A time label reads '$label'"
wait_for_focus "$setup"
xdotool key Return # "Done"
wait_until 10 is_unmapped "$setup" || fail "Done did not put the setup window away"

band=$(wait_for_overlay)
is_unmapped "$band" || fail "the band shows before Start"

# A button's caption, as an area of the control window's content.
caption() { # caption LEFT: the caption's area of the button at LEFT
    echo $(($1 + 10)) $((24 + bar)) 60 12
}
# Start is enabled once the setup window has been seen; its caption turns black.
# shellcheck disable=SC2046
wait_until 10 button_enabled "$win" $(caption 20) ||
    fail "Start is still greyed out after Done (its caption's darkest grey is $(darkest "$win" $(caption 20)))"

# Start: Part A 100 ms later, for 4 s; Part B 1 s after that, for 4 s (long enough
# to be read on a loaded machine).
# Nothing can come early; on a loaded machine anything may come late, so the
# upper bounds are generous and every read waits for what it looks for.
click_in "$win" 60 $((30 + bar))
t0=$(now_ms)
wait_until 10 is_viewable "$band" || fail "Part A did not show"
shown_a=$(($(now_ms) - t0))
# Each part is pictured while it shows and read after, however long reading takes.
wait_for_ink 5 flash-part-a.png 10 320 1270 100 || fail "the band shows no text for Part A"
shot_a=$INK_SHOT
wait_until 10 is_unmapped "$band" || fail "Part A did not go"
hidden_a=$(($(now_ms) - t0))
wait_until 10 is_viewable "$band" || fail "Part B did not show"
shown_b=$(($(now_ms) - t0))
wait_for_ink 5 flash-part-b.png 10 320 1270 100 || fail "the band shows no text for Part B"
shot=$INK_SHOT
reads "$shot_a" 10 320 1270 100 '^Norway$' || fail "Part A reads '$OCR_TEXT' (see $shot_a)"
reads "$shot" 10 320 1270 100 '^Oslo$' || fail "Part B reads '$OCR_TEXT' (see $shot)"
echo "Part A shown at ${shown_a} ms, hidden at ${hidden_a} ms, Part B shown at ${shown_b} ms (expected 100, 4100, 5100)"
((shown_a < 3000)) || fail "Part A came late"
# (A time is seen when it is looked for, so a late reading delays the next;
# the clock starts when the click has been sent, a little after it lands.)
((hidden_a >= 3800 && hidden_a < 9000)) || fail "Part A's time is off"
((shown_b >= 4800 && shown_b < 12000)) || fail "Part B's time is off"
# The band is transparent beside the text: the desktop shows through.
[ "$(pixel "$shot" 100 330)" = "255,255,255" ] || fail "the band hides the desktop"

# The down-arrow key while another program has the focus.
xmessage -geometry +700+600 "another program" &
E2E_PIDS+=($!)
other=$(wait_for_window xmessage)
activate "$other"
# The Pause/Continue caption on a screenshot taken earlier.
caption_on() {
    ocr "$1" $((x + 125)) $((y + bar + 20)) 80 20 | tr -dc 'A-Za-z'
}
caption_is() {
    now=$(caption_on "$(screenshot "$2")")
    [ "$now" = "$1" ]
}
now=""
wait_until 10 caption_is Pause caption-0.png || fail "the button reads '$now' during the run"
# Held: the run pauses at the next 50 ms poll; held again once the button
# is back from its one-second rest (its caption black again), it continues.
# Each read waits for what it looks for; with the key up the caption stands
# still and is read as it is.
pause_enabled() {
    # shellcheck disable=SC2046
    button_enabled "$win" $(caption 125)
}
xdotool keydown Down
wait_until 10 caption_is Continue caption-1.png || { xdotool keyup Down; fail "holding the down-arrow key did not pause the run; the button reads '$now'"; }
xdotool keyup Down
# A key held longer than the rest presses the button again: the caption is
# read once the button is back, and the next press must turn it round.
# shellcheck disable=SC2046
wait_until 10 pause_enabled ||
    fail "the Pause/Continue button did not come back after its rest (its caption's darkest grey is $(darkest "$win" $(caption 125)))"
before=$(caption_on "$(screenshot caption-1b.png)")
case $before in
Pause) next=Continue ;;
Continue) next=Pause ;;
*) fail "the button reads '$before' after its rest" ;;
esac
xdotool keydown Down
wait_until 10 caption_is "$next" caption-2.png || { xdotool keyup Down; fail "holding it again did not turn '$before' into '$next'; the button reads '$now'"; }
xdotool keyup Down
is_active "$other" || fail "the other program lost the focus to '$(window_name "$(xdotool getactivewindow)")'"

# Quitting writes the settings file: the eight lines, the position kept.
wmctrl -F -c Glimmora
wait_for_exit 20 || fail "the program did not end"
[ "$APP_STATUS" -eq 0 ] || fail "the program ended with status $APP_STATUS"
[ "$(head -n 1 "$E2E_CONFIG/glimmora3.txt")" = "#Window1Position 100,40" ] ||
    fail "settings file: $(cat "$E2E_CONFIG/glimmora3.txt")"
[ "$(wc -l <"$E2E_CONFIG/glimmora3.txt")" -eq 8 ] || fail "the settings file does not have eight lines"
echo "e2e flash: passed"
