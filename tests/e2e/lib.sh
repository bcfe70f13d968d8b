# Shared helpers of the end-to-end tests: a private X server, a window
# manager, the real binary, and ways to look at the screen as a user would.
# Every process started here is killed by its own process id at exit.
#
# Each step waits for the state it needs (a window mapped, a button enabled,
# text on the screen), never for a moment. A step that fails ends the test
# with what it saw: `fail` says what was expected, and any other command that
# fails unchecked is named with its line; either way the screen is saved to
# $E2E_ARTIFACTS/<test>-failure.png and the visible windows, the one with the
# focus, the text on the screen and the end of the program's log are printed.

set -Eeuo pipefail
# A command substitution stops at its first failing command, as the test does.
shopt -s inherit_errexit

E2E_NAME=$(basename "$0" .sh)
E2E_TMP=$(mktemp -d)
E2E_PIDS=()
E2E_ARTIFACTS=${E2E_ARTIFACTS:-${PWD}/e2e-artifacts}
mkdir -p "$E2E_ARTIFACTS"

E2E_MAIN_PID=$BASHPID
# The test's standard error, for failures met where the output is not shown
# (in a condition that wait_until tries).
exec {E2E_STDERR}>&2

# Whether a process started here is still running. One that has ended but
# has not been waited for still answers kill -0, as a zombie.
e2e_running() {
    local stat
    stat=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
    [ -n "$stat" ] && [ "${stat:0:1}" != Z ]
}

# e2e_end PID: ends a process started here with SIGTERM, or with SIGKILL when
# it is still there 10 s later (a program waiting on a message box, say).
e2e_end() {
    local deadline=$((SECONDS + 10))
    kill "$1" 2>/dev/null || true
    while e2e_running "$1"; do
        if ((SECONDS >= deadline)); then
            echo "note: process $1 ($(ps -o args= -p "$1" 2>/dev/null | cut -c1-80)) did not end on SIGTERM; killed" >&2
            kill -KILL "$1" 2>/dev/null || true
            break
        fi
        sleep 0.05
    done
    wait "$1" 2>/dev/null || true
}

e2e_cleanup() {
    # Subshells inherit the trap; only the test itself cleans up.
    [ "$BASHPID" = "$E2E_MAIN_PID" ] || return 0
    for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
        e2e_end "${E2E_PIDS[i]}"
    done
    rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

# What the test saw when it failed, on standard error.
e2e_report() {
    set +e
    trap - ERR
    {
        if [ -s "$E2E_TMP/app.log" ]; then
            echo "  the program's log ends with:"
            tail -n 20 "$E2E_TMP/app.log" | sed 's/^/    /'
        fi
        [ -n "${DISPLAY:-}" ] || return 0
        local shot="$E2E_ARTIFACTS/$E2E_NAME-failure.png"
        if ! timeout 20 import -window root "$shot" 2>/dev/null; then
            echo "  the screen could not be saved (the X server $DISPLAY does not answer)"
            return 0
        fi
        echo "  the screen: $shot"
        echo "  windows shown:"
        local id
        for id in $(timeout 10 xdotool search --onlyvisible --name . 2>/dev/null); do
            printf '    0x%x "%s" at %s\n' "$id" "$(window_name "$id")" "$(window_geometry "$id" 2>/dev/null)"
        done
        id=$(timeout 10 xdotool getactivewindow 2>/dev/null) &&
            printf '  the focus: 0x%x "%s"\n' "$id" "$(window_name "$id")" ||
            echo "  the focus: no window"
        # Read at 2560 pixels across: small text is enlarged, a large screen is not.
        local text
        text=$(timeout 60 convert "$shot" -scale 2560x png:- |
            timeout 60 tesseract stdin - 2>/dev/null | tr -s ' \n' '  ' | cut -c1-600)
        echo "  text on the screen: ${text:-(none read)}"
    } >&"$E2E_STDERR"
}

fail() {
    echo "FAIL: $*" >&"$E2E_STDERR"
    # In a command substitution only the message: the test reports when the
    # substitution's failure reaches it.
    [ "$BASHPID" = "$E2E_MAIN_PID" ] && e2e_report
    exit 1
}

# A command that failed unchecked ends the test with its name and line.
e2e_error() {
    local status=$? command=$BASH_COMMAND
    [ "$BASHPID" = "$E2E_MAIN_PID" ] || return "$status"
    trap - ERR
    local where="" i
    for ((i = 1; i < ${#FUNCNAME[@]}; i++)); do
        where+=" ${FUNCNAME[i]} (${BASH_SOURCE[i]##*/} line ${BASH_LINENO[i - 1]})"
    done
    echo "FAIL: '$command' ended with status $status in$where" >&"$E2E_STDERR"
    e2e_report
    exit "$status"
}
trap e2e_error ERR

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
    Xvfb -displayfd 9 -screen 0 "${size}x24" -wr -nolisten tcp -noreset 9>"$dfile" 2>"$E2E_TMP/xvfb.log" &
    E2E_PIDS+=($!)
    # The display's number and a new line, once the server takes connections.
    wait_until 20 grep -q '^[0-9]\+$' "$dfile" || fail "Xvfb did not start: $(cat "$E2E_TMP/xvfb.log")"
    export DISPLAY=":$(tr -dc 0-9 <"$dfile")"
    unset WAYLAND_DISPLAY
    wait_until 20 xdpyinfo || fail "the X server $DISPLAY does not answer: $(cat "$E2E_TMP/xvfb.log")"
    xsetroot -solid white
}

# The window manager, waited for until it manages new windows. openbox
# answers wmctrl -m early in its start; a window mapped between then and its
# first client list (on the root window, at the end of its start) was at
# times never managed, and so never shown.
start_wm() {
    openbox --sm-disable >"$E2E_TMP/wm.log" 2>&1 &
    E2E_PIDS+=($!)
    wait_until 20 wmctrl -m || fail "the window manager did not start: $(cat "$E2E_TMP/wm.log")"
    wait_until 20 wm_ready || fail "the window manager did not finish starting: $(cat "$E2E_TMP/wm.log")"
}
wm_ready() {
    xprop -root _NET_CLIENT_LIST | grep -q 'window id'
}

# A compositor, waited for until it has taken the screen (its window, made
# when it claims the compositing manager selection).
start_compositor() {
    xcompmgr >"$E2E_TMP/compositor.log" 2>&1 &
    E2E_PIDS+=($!)
    wait_until 20 window_named xcompmgr || fail "the compositor did not start: $(cat "$E2E_TMP/compositor.log")"
}

# The app's configuration folder (its Preferences folder); tests may put
# files there before start_app.
E2E_CONFIG="$E2E_TMP/config"
mkdir -p "$E2E_CONFIG"
# A runtime folder of the test's own, as a desktop session has one: the
# program keeps its one-instance lock and socket there.
export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# start_app BINARY: the app with its own configuration folder.
start_app() {
    export XDG_CONFIG_HOME="$E2E_CONFIG"
    QT_QPA_PLATFORM=xcb "$1" >"$E2E_TMP/app.log" 2>&1 &
    APP_PID=$!
    E2E_PIDS+=($APP_PID)
}

# The id of the visible window titled exactly TITLE; fails when there is none.
window_id() {
    local ids
    ids=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null) || return 1
    [ -n "$ids" ] || return 1
    echo "${ids%%$'\n'*}"
}

has_window() {
    window_id "$1" >/dev/null
}

# wait_for_window TITLE [SECONDS]: the id of the window titled TITLE, once it is mapped.
wait_for_window() {
    local id deadline=$((SECONDS + ${2:-20}))
    # The id is the one seen mapped: a second search could miss a window
    # that has just gone, or fail while another window is being made.
    until id=$(window_id "$1"); do
        ((SECONDS < deadline)) || fail "window '$1' did not appear"
        sleep 0.05
    done
    echo "$id"
}

# Whether any window, mapped or not, has the title TITLE.
window_named() {
    xdotool search --name "^$1\$" >/dev/null 2>&1
}

window_name() {
    xdotool getwindowname "$1" 2>/dev/null || echo "?"
}

# Whether the window no longer exists.
window_gone() {
    ! xwininfo -id "$1" >/dev/null 2>&1
}

# click_in WINDOW X Y: a real mouse click at (X, Y) of the window's content.
click_in() {
    local wx wy _w _h
    read_geometry "$1" wx wy _w _h
    xdotool mousemove $((wx + $2)) $((wy + $3)) click 1
}

# The client area of a window as "x y width height" in screen pixels; fails,
# saying so, when the window is gone.
window_geometry() {
    local info
    info=$(xwininfo -id "$1" 2>&1) || {
        echo "window $1 is gone: $info" >&2
        return 1
    }
    awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}' <<<"$info"
}

# read_geometry WINDOW X Y W H: sets the variables named X, Y, W and H to the
# window's client area, or fails when the window is gone.
read_geometry() {
    local e2e_geometry
    e2e_geometry=$(window_geometry "$1") || fail "window $1 is gone; its place was needed"
    read -r "$2" "$3" "$4" "$5" <<<"$e2e_geometry"
}

# window_at WINDOW X Y: whether the window's content has its top-left corner at X, Y.
window_at() {
    local wx wy _w _h
    read_geometry "$1" wx wy _w _h
    [ "$wx $wy" = "$2 $3" ]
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
    while e2e_running "$APP_PID"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
    APP_STATUS=0
    wait "$APP_PID" || APP_STATUS=$?
}

# ocr FILE X Y W H [SCALE]: the text in a region of a screenshot, enlarged
# (by 300 % unless SCALE says otherwise) for tesseract.
ocr() {
    convert "$1" -crop "$4x$5+$2+$3" +repage -scale "${6:-300%}" -colorspace Gray png:- |
        tesseract stdin - --psm 7 2>/dev/null | tr -d '\n'
}

# reads FILE X Y W H PATTERN: whether what OCR reads in the region matches
# the extended regular expression PATTERN, at one of three scales
# (tesseract's reading of a letter depends on its size); what it read last is
# left in OCR_TEXT.
reads() {
    local scale
    for scale in 300% 200% 400%; do
        OCR_TEXT=$(ocr "$1" "$2" "$3" "$4" "$5" "$scale")
        [[ "$OCR_TEXT" =~ $6 ]] && return 0
    done
    return 1
}

# ink FILE X Y W H: how many pixels of a region of a screenshot are darker
# than mid-grey.
ink() {
    convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace Gray -threshold 50% -negate \
        -format "%[fx:int(mean*w*h+0.5)]" info:
}

# wait_for_ink SECONDS NAME X Y W H [PIXELS]: waits until a screenshot shows
# at least PIXELS (default 100) dark pixels in the region, and leaves that
# screenshot, saved as NAME, in INK_SHOT. Text is read from such a picture,
# taken while it was on the screen, however long reading it takes.
wait_for_ink() {
    local limit=$1
    shift
    INK_SHOT=""
    wait_until "$limit" e2e_inked "$@"
}

e2e_inked() {
    local shot
    shot=$(screenshot "$1")
    (($(ink "$shot" "$2" "$3" "$4" "$5") >= ${6:-100})) && INK_SHOT=$shot
}

# darkest WINDOW X Y W H: the darkest grey (0 black to 255 white) on the
# screen now in a region of the window's content.
darkest() {
    local wx wy _w _h
    read_geometry "$1" wx wy _w _h
    import -window root "$E2E_TMP/region.png"
    convert "$E2E_TMP/region.png" -crop "$4x$5+$((wx + $2))+$((wy + $3))" +repage -colorspace Gray \
        -format "%[fx:int(255*minima+0.5)]" info:
}

# button_enabled WINDOW X Y W H: whether the caption of the button whose
# caption lies in that region of the window's content is drawn black, as an
# enabled button's is, rather than greyed out.
button_enabled() {
    (($(darkest "$@") < 100))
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

is_active() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]
}

# activate WINDOW: brings the window to the front with the focus, as a click
# on its title would, and waits until it has the focus.
activate() {
    timeout 10 xdotool windowactivate "$1" >/dev/null 2>&1 || true
    wait_until 10 is_active "$1" ||
        fail "window $1 ('$(window_name "$1")') did not take the focus"
}

# wait_for_focus WINDOW: waits until the window has the focus (given to it by
# the program itself).
wait_for_focus() {
    wait_until "${2:-10}" is_active "$1" ||
        fail "window $1 ('$(window_name "$1")') did not get the focus"
}

# The band's window: titled "Glimmora overlay", mapped or not.
overlay_id() {
    local ids
    ids=$(xdotool search --name '^Glimmora overlay$' 2>/dev/null) || return 1
    [ -n "$ids" ] || return 1
    echo "${ids%%$'\n'*}"
}

# The band's window, once the program has made it.
wait_for_overlay() {
    local id deadline=$((SECONDS + ${1:-20}))
    until id=$(overlay_id); do
        ((SECONDS < deadline)) || fail "the program made no band window"
        sleep 0.05
    done
    echo "$id"
}

# The height of the menu bar above a window's content: the window's height
# less the height its content is given.
bar_height() {
    local _x _y _w h
    read_geometry "$1" _x _y _w h
    echo $((h - $2))
}

# click_word WORD: clicks the middle of the first place on the screen where
# OCR reads WORD (menu titles and items, as a user finds them by eye).
# How many of the program's windows are mapped now, its open menus included.
mapped_app_windows() {
    xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | wc -l
}

# open_menu WORD: clicks the menu title WORD on the screen and waits until its
# menu is mapped.
open_menu() {
    local before
    before=$(mapped_app_windows)
    wait_until 30 click_word "$1" || fail "no menu title '$1' on the screen"
    e2e_menu_shown() { (($(mapped_app_windows) > before)); }
    wait_until 10 e2e_menu_shown || fail "the menu '$1' did not open"
}

click_word() {
    local shot="$E2E_TMP/ocr.png" pos
    import -window root "$shot"
    pos=$(convert "$shot" -scale 200% png:- | tesseract stdin - tsv 2>/dev/null |
        awk -F'\t' -v w="$1" 'NR > 1 && $12 == w { print int(($7 + $9 / 2) / 2), int(($8 + $10 / 2) / 2); exit }')
    [ -n "$pos" ] || return 1
    # shellcheck disable=SC2086
    xdotool mousemove $pos click 1
}
