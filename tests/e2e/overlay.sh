#!/usr/bin/env bash
# The band on a real X server, with a window manager, with and without a
# compositor: the text shows in the middle of the screen, the rest of the band
# shows what lies below it, the pointer passes through it, and showing it
# takes the focus from no one.
source "$(dirname "$0")/lib.sh"
PROBE=${1:?usage: overlay.sh path/to/overlay_probe}

check_band() {
    local label=$1
    export XDG_CONFIG_HOME="$E2E_TMP/config-$label"
    mkdir -p "$XDG_CONFIG_HOME"
    rm -f "$E2E_TMP/probe.out"
    QT_QPA_PLATFORM=xcb "$PROBE" "HHHHHHHH" >"$E2E_TMP/probe.out" 2>"$E2E_TMP/probe.log" &
    APP_PID=$!
    E2E_PIDS+=($APP_PID)
    # The probe shows the band once the control window has the focus.
    local control
    control=$(wait_for_window Glimmora)
    activate "$control"
    wait_until 20 test -s "$E2E_TMP/probe.out" || fail "$label: the band was not shown: $(cat "$E2E_TMP/probe.log")"
    local band
    band=$(head -n 1 "$E2E_TMP/probe.out")
    # Wait until the text is on the screen, however long drawing takes.
    wait_for_ink 10 "overlay-$label.png" 10 320 1270 390 1000 || fail "$label: no text appeared in the band"
    local shot=$INK_SHOT

    read_geometry "$band" x y w h
    # 1280 x 800 usable: band at 10, 320, 1270 x 390.
    [ "$x $y $w $h" = "10 320 1270 390" ] || fail "$label: band at $x $y $w $h"

    # Eight capital H of 48 pixels centred on the band, baseline 0.4 x 800
    # above the band's bottom: 320 + 390 - 320 = 390 from the top.
    local inkbox
    inkbox=$(convert "$shot" -crop 1270x390+10+320 +repage -threshold 50% -negate -trim -format "%w %h %X %Y" info:)
    read -r iw ih ix iy <<<"$inkbox"
    ix=${ix#+}
    iy=${iy#+}
    local bottom=$((320 + iy + ih))
    ((bottom >= 388 && bottom <= 392)) || fail "$label: text baseline at $bottom, expected 390"
    local left=$((10 + ix)) right=$((1280 - (10 + ix + iw)))
    ((left - right <= 12 && right - left <= 12)) || fail "$label: text not centred ($left vs $right)"
    # The rest of the band shows the desktop as it is outside the band (white,
    # or the compositor's own background), not a black or grey bar.
    local desktop
    desktop=$(pixel "$shot" 900 150)
    [ "$(pixel "$shot" 100 330)" = "$desktop" ] || fail "$label: the band hides the desktop at 100,330"
    [ "$(pixel "$shot" 1200 700)" = "$desktop" ] || fail "$label: the band hides the desktop at 1200,700"
    [ "$(pixel "$shot" 640 500)" = "$desktop" ] || fail "$label: the band hides the desktop at 640,500"

    # The pointer over the band is over whatever lies below it.
    xdotool mousemove 100 400
    pointer_there() { [ "$(xdotool getmouselocation --shell | sed -n 's/^[XY]=//p' | tr '\n' ' ')" = "100 400 " ]; }
    wait_until 10 pointer_there || fail "$label: the pointer did not move to 100,400: $(xdotool getmouselocation)"
    local under
    under=$(xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p')
    [ "$under" != "$band" ] || fail "$label: the band takes the pointer"
    # Showing the band did not take the focus from the control window.
    is_active "$control" || fail "$label: the band took the focus from the control window"

    e2e_end "$APP_PID"
    echo "e2e overlay ($label): passed"
}

start_xserver 1280x800
start_wm
check_band no-compositor
start_compositor
check_band compositor
