#!/usr/bin/env bash
# At twice the scale (QT_SCALE_FACTOR=2) the windows keep their layout, only
# twice as large, and the band keeps its rules in device-independent pixels:
# a phrase flashes across the middle of the screen, twice as tall.
source "$(dirname "$0")/lib.sh"
BIN=${1:?usage: hidpi.sh path/to/glimmora}

printf 'Norway\tOslo\n' >"$E2E_CONFIG/glimmora4.txt"
printf '#Window1Position 70,10\n#AOnscreenTime 3000\n#BOnScreenTime 1000\n#PeriodBetweenFlashes 8000\n#RandomSeqMode StepThrough\n#RGBcolor 0,0,0\n#MyFontBold True\n#MyFontSize Normal\n' \
    >"$E2E_CONFIG/glimmora3.txt"
start_xserver 2560x1600
start_wm
export QT_SCALE_FACTOR=2
start_app "$BIN"
win=$(wait_for_window Glimmora)
wait_until 10 window_at "$win" 20 140 ||
    fail "control window at $(window_geometry "$win"), expected 20,140 (10,70 at twice the scale)"
read_geometry "$win" x y w h
bar=$(($(bar_height "$win" 128) / 2))
((bar >= 15 && bar <= 40 && w >= 662)) || fail "control window is ${w}x${h} at twice the scale"

# The buttons' captions, in the control window's content at twice the scale.
caption() { # caption LEFT: the caption's area of the button at LEFT
    echo $((($1 + 10) * 2)) $(((24 + bar) * 2)) $((60 * 2)) $((12 * 2))
}
click_in "$win" $((271 * 2)) $(((30 + bar) * 2)) # Setup
setup=$(wait_for_window "Glimmora Setup")
wait_for_focus "$setup"
xdotool key Return # Done
wait_until 10 is_unmapped "$setup" || fail "Done did not put the setup window away"
# Start is enabled once the setup window has been seen; its caption turns black.
# shellcheck disable=SC2046
wait_until 10 button_enabled "$win" $(caption 20) ||
    fail "Start is still greyed out after Done (its caption's darkest grey is $(darkest "$win" $(caption 20)))"
click_in "$win" $((60 * 2)) $(((30 + bar) * 2)) # Start
band=$(wait_for_overlay)
wait_until 10 is_viewable "$band" || fail "Part A did not show"
# The band: left 10, top 0.4 x H, W - 10 wide, all twice in device pixels.
read_geometry "$band" bx by bw bh
# The picture is taken while the text is on the screen; reading it may take longer.
wait_for_ink 10 hidpi-flash.png 20 "$by" 2540 "$bh" 1000 || fail "no text was drawn in the band"
reads "$INK_SHOT" 20 "$by" 2540 "$bh" Norway || fail "the band reads '$OCR_TEXT', not Norway (see $INK_SHOT)"
usable_h=$((by * 10 / 4)) # what the band's top says the usable height is
((bx == 20 && bw == 2560 - 20)) || fail "the band is at $bx,$by ${bw}x$bh"
((usable_h >= 1500 && usable_h <= 1600)) || fail "the band's top $by is not 0.4 of the screen's height"
wmctrl -F -c Glimmora
wait_for_exit 20 || fail "the program did not end"
[ "$APP_STATUS" -eq 0 ] || fail "the program ended with status $APP_STATUS"
echo "e2e hidpi: passed"
