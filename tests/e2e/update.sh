#!/usr/bin/env bash
# The update check as a user meets it, with the program as it ships given a
# server on this machine to ask (tests/e2e/local_update_main.cpp, which reads
# the address from GLIMMORA_TEST_MANIFEST_URL): Check for Update > Check Now,
# then "Check for Updates", three times: with no server (a communication
# error), with the running version published (current), and with a newer one
# (the new-version dialog, its description shown as written). Each time the Update window opens
# centred over the Self Test window it was asked from.
source "$(dirname "$0")/lib.sh"
BIN=${1:?usage: update.sh path/to/glimmora_local_update path/to/manifest_server VERSION}
SERVER=${2:?}
VERSION=${3:?}

MANIFEST="$E2E_TMP/glimmora.xml"
# serve PORT: the manifest server on PORT (0: a free port); the port it took in SERVER_PORT.
serve() {
    : >"$E2E_TMP/server.log"
    "$SERVER" "$1" "$MANIFEST" >>"$E2E_TMP/server.log" 2>&1 &
    SERVER_PID=$!
    E2E_PIDS+=($SERVER_PID)
    wait_until 10 grep -q '^ready' "$E2E_TMP/server.log" ||
        fail "the manifest server did not start: $(cat "$E2E_TMP/server.log")"
    SERVER_PORT=$(awk '/^ready/ {print $2}' "$E2E_TMP/server.log")
}

# A free port for the program to ask; nothing listens there until step 2.
serve 0
PORT=$SERVER_PORT
kill "$SERVER_PID"
wait "$SERVER_PID" 2>/dev/null || true
export GLIMMORA_TEST_MANIFEST_URL="http://127.0.0.1:$PORT/Updates/glimmora.xml"

start_xserver 1280x800
start_wm
start_app "$BIN"
win=$(wait_for_window Glimmora)

# Check for Update > Check Now, then a click on "Check for Updates".
check_for_updates() {
    open_menu Update
    xdotool key Down Return
    local selftest
    selftest=$(wait_for_window "Self Test")
    local bar from update
    bar=$(bar_height "$selftest" 99)
    from=$(window_geometry "$selftest")
    click_in "$selftest" 115 $((61 + bar))
    update=$(wait_for_window Update)
    # shellcheck disable=SC2086
    wait_until 5 centred_over "$update" $from ||
        fail "the Update window ($(window_geometry "$update")) is not centred over Self Test ($from)"
}

# centred_over WINDOW X Y W H: the window's middle is that of the area, give or take a pixel.
centred_over() {
    local x y w h dx dy
    read -r x y w h < <(window_geometry "$1")
    dx=$((2 * x + w - 2 * $2 - $4))
    dy=$((2 * y + h - 2 * $3 - $5))
    ((dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2))
}

# screen_says TEXT: OCR finds TEXT in the window that has the focus (a dialog
# the program shows takes it), or else anywhere on the screen.
screen_says() {
    local shot="$E2E_TMP/says.png" focus x y w h crop scale
    import -window root "$shot"
    local crops=("0x0+0+0")
    if focus=$(xdotool getwindowfocus 2>/dev/null) && read -r x y w h < <(window_geometry "$focus") &&
        ((w > 0 && h > 0)); then
        crops=("${w}x${h}+${x}+${y}" "0x0+0+0")
    fi
    for crop in "${crops[@]}"; do
        # Tesseract's reading depends on the picture's scale: two tries.
        for scale in "200%" "300% -colorspace Gray"; do
            # shellcheck disable=SC2086
            convert "$shot" -crop "$crop" +repage -scale $scale png:- | tesseract stdin - 2>/dev/null |
                tr '\n' ' ' | grep -qF "$1" && return 0
        done
    done
    return 1
}

# Whether a message box (titled "Glimmora", like the control window) has the focus.
message_has_focus() {
    local active
    active=$(xdotool getactivewindow 2>/dev/null) || return 1
    [ "$active" != "$win" ] && [ "$(window_name "$active")" = Glimmora ]
}

# 1. No server: connection refused.
check_for_updates
wait_until 60 screen_says "(Code: 1)" || fail "no communication error was shown"
screenshot update-error.png >/dev/null
wait_until 10 message_has_focus || fail "the error message did not take the focus"
xdotool key Return
wait_until 10 bash -c "! xdotool search --onlyvisible --name '^Update\$' >/dev/null" ||
    fail "the update window stayed after the error"

# 2. The running version is published.
printf '<Update><CurrentVersion>%s</CurrentVersion><Description>x</Description><Free>Yes</Free></Update>' \
    "$VERSION" >"$MANIFEST"
serve "$PORT"
check_for_updates
wait_until 60 screen_says "You are using the current version" ||
    fail "the current version was not announced (screen: $(screenshot update-current-failed.png))"
screenshot update-current.png >/dev/null
wait_until 10 message_has_focus || fail "the current-version message did not take the focus"
xdotool key Return

# 3. A newer version, with markup and an entity in its description.
printf '<Update>\n <Free>yes</Free>\n <Description>Faster &amp; <b>bolder</b></Description>\n <CurrentVersion>99.1</CurrentVersion>\n</Update>\n' \
    >"$MANIFEST"
check_for_updates
dialog=$(wait_for_window "New version available!")
wait_until 60 screen_says "Version 99.1 is now available" || fail "the new version was not offered"
screen_says "<b>bolder</b>" || screen_says "<b>bolder<" || fail "the description was not shown as written"
screenshot update-new-version.png >/dev/null
xdotool windowactivate --sync "$dialog" key Escape
wait_until 10 bash -c "! xdotool search --onlyvisible --name '^Update\$' >/dev/null" ||
    fail "Cancel in the dialog did not close the update window"

wmctrl -F -c Glimmora
wait_for_exit 20 || fail "the program did not end"
echo "e2e update: passed"
