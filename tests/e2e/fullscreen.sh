#!/usr/bin/env bash
# Quiet during full-screen work, as a user sees it: a run is on when a
# terminal goes full screen and takes the focus (a presentation, a video);
# the band is cleared at once, the phrase under way shows no Part B, and no
# phrase comes across two periods. The terminal leaves full screen: the next
# phrase comes on the run's own time, and it is the one after the last shown.
# With "Desktop/quietInFullScreen=false" in glimmora.ini, phrases show over
# the full-screen terminal.
source "$(dirname "$0")/lib.sh"
BIN=${1:?usage: fullscreen.sh path/to/glimmora}

# Part A 2 s, Part B 1 s, a phrase every 6 s (the shortest period these allow);
# the phrases in the order the run steps through them.
printf 'Chile\tSantiago\nNorway\tOslo\nPeru\tLima\n' >"$E2E_CONFIG/glimmora4.txt"
printf '#Window1Position 100,40\n#AOnscreenTime 2000\n#BOnScreenTime 1000\n#PeriodBetweenFlashes 6000\n#RandomSeqMode StepThrough\n#RGBcolor 0,0,0\n#MyFontBold True\n#MyFontSize Normal\n' \
    >"$E2E_CONFIG/glimmora3.txt"
period=6000
# Where the band draws its text (the middle of a 1280x800 screen).
band_area=(10 320 1270 100)
start_xserver 1280x800
start_wm

# The program up, Setup seen and done, so that Start is enabled.
start_run_ready() {
    start_app "$BIN"
    win=$(wait_for_window Glimmora)
    bar=$(bar_height "$win" 64)
    click_in "$win" 271 $((30 + bar)) # Setup
    local setup
    setup=$(wait_for_window "Glimmora Setup")
    wait_for_focus "$setup"
    xdotool key Return # Done
    wait_until 10 is_unmapped "$setup" || fail "Done did not put the setup window away"
    band=$(wait_for_overlay)
    # shellcheck disable=SC2046
    wait_until 10 button_enabled "$win" 30 $((24 + bar)) 60 12 || fail "Start is still greyed out after Done"
}

quit_app() {
    wmctrl -F -c Glimmora
    wait_for_exit 20 || fail "the program did not end"
    [ "$APP_STATUS" -eq 0 ] || fail "the program ended with status $APP_STATUS"
}

# full_screen add|remove WINDOW: as a video player's full-screen button does.
full_screen() {
    wmctrl -i -r "$2" -b "$1,fullscreen" || fail "wmctrl could not $1 full screen"
}

is_full_screen() {
    xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN
}

# A terminal, the other program the user works in.
xterm -geometry 60x10+600+500 -title "other program" -e sh -c 'cat >/dev/null' &
E2E_PIDS+=($!)
other=$(wait_for_window "other program")

start_run_ready
click_in "$win" 60 $((30 + bar)) # Start
wait_until 10 is_viewable "$band" || fail "Part A of the first phrase did not show"
t_first=$(now_ms)
wait_for_ink 5 fullscreen-1-running.png "${band_area[@]}" || fail "the band shows no text for Part A"
shot_running=$INK_SHOT

# The terminal full screen, with the focus: the band is cleared at once.
activate "$other"
full_screen add "$other"
wait_until 10 is_full_screen "$other" || fail "the window manager did not make the terminal full screen"
t_quiet=$(now_ms)
wait_until 5 is_unmapped "$band" || fail "the band still shows with a full-screen window active"
((t_quiet - t_first < period - 500)) ||
    fail "the terminal went full screen only $((t_quiet - t_first)) ms after the first phrase: too late to see what quiet does to it"
# Across the first phrase's Part B and the next two ticks of the period, the band stays empty.
quiet_until=$((t_first + 2 * period + 1500))
while (($(now_ms) < quiet_until)); do
    is_unmapped "$band" || {
        screenshot fullscreen-2-quiet.png >/dev/null
        fail "a phrase showed over the full-screen terminal, $(($(now_ms) - t_first)) ms after the first one"
    }
    sleep 0.05
done
shot_quiet=$(screenshot fullscreen-2-quiet.png)
is_full_screen "$other" && is_active "$other" || fail "the terminal is no longer full screen and active"

# The terminal leaves full screen: the next tick of the period shows the next phrase, Norway.
full_screen remove "$other"
t_loud=$(now_ms)
wait_until $((period / 1000 + 5)) is_viewable "$band" || fail "no phrase came after full screen ended"
t_back=$(now_ms)
wait_for_ink 5 fullscreen-3-after.png "${band_area[@]}" || fail "the band shows no text after full screen"
shot_after=$INK_SHOT
reads "$shot_running" "${band_area[@]}" '^Chile$' || fail "the first phrase reads '$OCR_TEXT' (see $shot_running)"
reads "$shot_after" "${band_area[@]}" '^Norway$' ||
    fail "after full screen the band reads '$OCR_TEXT', not the phrase after the last one shown (see $shot_after)"
# On time: on the run's own grid of ticks (seen as the first phrase was), at
# the first tick after full screen ended.
ticks=$(((t_loud - t_first + period - 1) / period))
due=$((t_first + ticks * period))
echo "first phrase seen at 0 ms, quiet from $((t_quiet - t_first)) ms to $((t_loud - t_first)) ms, the next phrase seen at $((t_back - t_first)) ms (due at $((due - t_first)) ms)"
((t_back - due > -1000 && t_back - due < 1500)) || fail "the phrase after full screen came off the run's time"
echo "screenshots: $shot_running $shot_quiet $shot_after"
quit_app

# The option off: the run goes on over the full-screen terminal.
printf '[Desktop]\nquietInFullScreen=false\n' >"$E2E_CONFIG/glimmora.ini"
start_run_ready
click_in "$win" 60 $((30 + bar)) # Start
wait_until 10 is_viewable "$band" || fail "Part A of the first phrase did not show"
activate "$other"
full_screen add "$other"
wait_until 10 is_full_screen "$other" || fail "the window manager did not make the terminal full screen"
wait_until 10 is_unmapped "$band" || fail "the first phrase did not end"
wait_until $((period / 1000 + 5)) is_viewable "$band" ||
    fail "with quietInFullScreen=false no phrase showed over the full-screen terminal"
# The run shows the phrase (the band is mapped). Whether it is seen above
# the full-screen window is the band's stacking: under openbox a focused
# full-screen window is stacked above "always on top" windows.
shot_off=$(screenshot fullscreen-4-option-off.png)
echo "with the option off: $shot_off"
full_screen remove "$other"
quit_app
echo "e2e fullscreen: passed"
