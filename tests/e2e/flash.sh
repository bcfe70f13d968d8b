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
read -r x y _ _ < <(window_geometry "$win")
[ "$x $y" = "40 100" ] || fail "control window at $x,$y, expected the saved 40,100"

# Setup shows the setup window 20 pixels right of and below the control window.
bar=$(bar_height "$win" 64)
click_in "$win" 271 $((30 + bar))
setup=$(wait_for_window "Glimmora Setup")
read -r sx sy sw sh < <(window_geometry "$setup")
[ "$sx $sy $sh" = "60 120 $((465 + bar))" ] && ((sw >= 335)) || fail "setup window at $sx $sy ${sw}x$sh"
# 4000 ms shows as "4 sec" (OCR may read the s as a 5).
part_a_label_reads_4() {
    label=$(ocr "$(screenshot setup.png)" $((sx + 217)) $((sy + bar + 20)) 60 20)
    [[ "$label" =~ ^4\ [s5]ec$ ]]
}
wait_until 10 part_a_label_reads_4 || fail "Part A time label reads '$label'"
xdotool key Return # "Done"
wait_until 10 is_unmapped "$setup" || fail "Done did not put the setup window away"

band=$(overlay_id)
[ -n "$band" ] || fail "no band window"
is_unmapped "$band" || fail "the band shows before Start"

# Start: Part A 100 ms later, for 4 s; Part B 1 s after that, for 4 s (long enough
# to be read on a loaded machine).
# Nothing can come early; on a loaded machine anything may come late, so the
# upper bounds are generous and every read waits for what it looks for.
click_in "$win" 60 $((30 + bar))
t0=$(now_ms)
wait_until 10 is_viewable "$band" || fail "Part A did not show"
shown_a=$(($(now_ms) - t0))
band_reads() {
    shot=$(screenshot "$2")
    [ "$(ocr "$shot" 10 320 1270 100)" = "$1" ]
}
wait_until 5 band_reads Norway flash-part-a.png || fail "Part A reads '$(ocr "$shot" 10 320 1270 100)'"
wait_until 10 is_unmapped "$band" || fail "Part A did not go"
hidden_a=$(($(now_ms) - t0))
wait_until 10 is_viewable "$band" || fail "Part B did not show"
shown_b=$(($(now_ms) - t0))
wait_until 5 band_reads Oslo flash-part-b.png || fail "Part B reads '$(ocr "$shot" 10 320 1270 100)'"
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
xdotool windowactivate --sync "$other" >/dev/null 2>&1 || xdotool windowfocus --sync "$other"
# The Pause/Continue caption on a screenshot taken earlier.
caption_on() {
    ocr "$1" $((x + 125)) $((y + bar + 20)) 80 20 | tr -dc 'A-Za-z'
}
before=$(caption_on "$(screenshot caption-0.png)")
[ "$before" = "Pause" ] || fail "the button reads '$before' during the run"
# Held: the run pauses at the next 50 ms poll; held again after the
# button's one-second rest, it continues. Each read waits for what it looks
# for; with the key up the caption stands still and is read as it is.
caption_is() {
    [ "$(caption_on "$(screenshot "$2")")" = "$1" ]
}
xdotool keydown Down
wait_until 10 caption_is Continue caption-1.png || { xdotool keyup Down; fail "holding the down-arrow key did not pause the run"; }
xdotool keyup Down
sleep 1.1
now=$(caption_on "$(screenshot caption-1b.png)")
next=Pause
[ "$now" = "Pause" ] && next=Continue
xdotool keydown Down
wait_until 10 caption_is "$next" caption-2.png || { xdotool keyup Down; fail "holding it again did not turn '$now' into '$next'"; }
xdotool keyup Down
[ "$(xdotool getactivewindow)" = "$other" ] || fail "the other program lost the focus"

# Quitting writes the settings file: the eight lines, the position kept.
wmctrl -F -c Glimmora
wait_for_exit 20 || fail "the program did not end"
[ "$APP_STATUS" -eq 0 ] || fail "the program ended with status $APP_STATUS"
[ "$(head -n 1 "$E2E_CONFIG/glimmora3.txt")" = "#Window1Position 100,40" ] ||
    fail "settings file: $(cat "$E2E_CONFIG/glimmora3.txt")"
[ "$(wc -l <"$E2E_CONFIG/glimmora3.txt")" -eq 8 ] || fail "the settings file does not have eight lines"
echo "e2e flash: passed"
