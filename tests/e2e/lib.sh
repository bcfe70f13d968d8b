# Shared helpers of the end-to-end tests: a private X server, a window
# manager, the real binary, and ways to look at the screen as a user would.
# Every process started here is killed by its own process id at exit.

set -euo pipefail

E2E_TMP=$(mktemp -d)
E2E_PIDS=()
E2E_ARTIFACTS=${E2E_ARTIFACTS:-${PWD}/e2e-artifacts}
mkdir -p "$E2E_ARTIFACTS"

E2E_MAIN_PID=$BASHPID

e2e_cleanup() {
    # Subshells inherit the trap; only the test itself cleans up.
    [ "$BASHPID" = "$E2E_MAIN_PID" ] || return 0
    local pid
    for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
        pid=${E2E_PIDS[i]}
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# wait_until SECONDS COMMAND...: runs COMMAND every 50 ms until it succeeds.
wait_until() {
    local limit=$1
    shift
    local deadline=$((SECONDS + limit))
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

# start_xserver [WxH]: a private Xvfb on a free display, white root window.
start_xserver() {
    local size=${1:-1280x800}
    local dfile="$E2E_TMP/display"
    : >"$dfile"
    Xvfb -displayfd 9 -screen 0 "${size}x24" -nolisten tcp -noreset 9>"$dfile" 2>"$E2E_TMP/xvfb.log" &
    E2E_PIDS+=($!)
    wait_until 20 test -s "$dfile" || fail "Xvfb did not start: $(cat "$E2E_TMP/xvfb.log")"
    export DISPLAY=":$(tr -dc 0-9 <"$dfile")"
    unset WAYLAND_DISPLAY
    xsetroot -solid white
}

start_wm() {
    openbox --sm-disable >"$E2E_TMP/wm.log" 2>&1 &
    E2E_PIDS+=($!)
    wait_until 20 wmctrl -m || fail "the window manager did not start"
}

start_compositor() {
    xcompmgr >"$E2E_TMP/compositor.log" 2>&1 &
    E2E_PIDS+=($!)
    wait_until 20 xprop -root _NET_SUPPORTED || true
}

# The app's configuration folder (its Preferences folder); tests may put
# files there before start_app.
E2E_CONFIG="$E2E_TMP/config"
mkdir -p "$E2E_CONFIG"

# start_app BINARY: the app with its own configuration folder.
start_app() {
    export XDG_CONFIG_HOME="$E2E_CONFIG"
    QT_QPA_PLATFORM=xcb "$1" >"$E2E_TMP/app.log" 2>&1 &
    APP_PID=$!
    E2E_PIDS+=($APP_PID)
}

# The id of the visible window titled exactly TITLE.
window_id() {
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}

has_window() {
    [ -n "$(window_id "$1")" ]
}

wait_for_window() {
    wait_until "${2:-20}" has_window "$1" || fail "window '$1' did not appear; app log: $(cat "$E2E_TMP/app.log")"
    window_id "$1"
}

# click_in WINDOW X Y: a real mouse click at (X, Y) of the window's content.
click_in() {
    local wx wy _w _h
    read -r wx wy _w _h < <(window_geometry "$1")
    xdotool mousemove $((wx + $2)) $((wy + $3)) click 1
}

# The client area of a window as "x y width height" in screen pixels.
window_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}

# The titles of the windows the window manager shows.
managed_titles() {
    wmctrl -l | cut -d' ' -f5-
}

screenshot() {
    import -window root "$E2E_ARTIFACTS/$1"
    echo "$E2E_ARTIFACTS/$1"
}

# The colour of one pixel of a screenshot, as "r,g,b" from 0 to 255.
pixel() {
    convert "$1" -format "%[fx:int(255*u.p{$2,$3}.r)],%[fx:int(255*u.p{$2,$3}.g)],%[fx:int(255*u.p{$2,$3}.b)]" info:
}

# Waits for the app to end; its exit status in APP_STATUS.
wait_for_exit() {
    local limit=${1:-20}
    local deadline=$((SECONDS + limit))
    while kill -0 "$APP_PID" 2>/dev/null; do
        # A process that has exited but not been waited for still answers kill -0.
        if [ "$(ps -o stat= -p "$APP_PID" 2>/dev/null | cut -c1)" = Z ]; then break; fi
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
    APP_STATUS=0
    wait "$APP_PID" || APP_STATUS=$?
}

# ocr FILE X Y W H: the text in a region of a screenshot, enlarged for tesseract.
ocr() {
    convert "$1" -crop "$4x$5+$2+$3" +repage -scale 300% -colorspace Gray png:- |
        tesseract stdin - --psm 7 2>/dev/null | tr -d '\n'
}

# Milliseconds since the epoch.
now_ms() {
    date +%s%3N
}

is_viewable() {
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

is_unmapped() {
    ! is_viewable "$1"
}

# The band's window: titled "Glimmora overlay", mapped or not.
overlay_id() {
    xdotool search --name '^Glimmora overlay$' 2>/dev/null | head -n 1
}

# The height of the menu bar above a window's content: the window's height
# less the height its content is given.
bar_height() {
    local _x _y _w h
    read -r _x _y _w h < <(window_geometry "$1")
    echo $((h - $2))
}

# click_word WORD: clicks the middle of the first place on the screen where
# OCR reads WORD (menu titles and items, as a user finds them by eye).
click_word() {
    local shot="$E2E_TMP/ocr.png" pos
    import -window root "$shot"
    pos=$(convert "$shot" -scale 200% png:- | tesseract stdin - tsv 2>/dev/null |
        awk -F'\t' -v w="$1" 'NR > 1 && $12 == w { print int(($7 + $9 / 2) / 2), int(($8 + $10 / 2) / 2); exit }')
    [ -n "$pos" ] || return 1
    # shellcheck disable=SC2086
    xdotool mousemove $pos click 1
}
