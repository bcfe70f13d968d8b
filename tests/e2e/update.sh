#!/usr/bin/env bash
# The update check as a user meets it, with the program built to ask a server
# on this machine: Check for Update > Check Now, then "Check for Updates",
# three times: with no server (a communication error), with the running
# version published (current), and with a newer one (the new-version dialog,
# its description shown as written).
source "$(dirname "$0")/lib.sh"
BIN=${1:?usage: update.sh path/to/glimmora-built-for-a-local-manifest path/to/manifest_server PORT VERSION}
SERVER=${2:?}
PORT=${3:?}
VERSION=${4:?}

start_xserver 1280x800
start_wm
start_app "$BIN"
win=$(wait_for_window Glimmora)

# Check for Update > Check Now, then a click on "Check for Updates".
check_for_updates() {
    wait_until 30 click_word Update || fail "no menu title 'Check for Update' on the screen"
    sleep 0.3
    xdotool key Down Return
    local selftest
    selftest=$(wait_for_window "Self Test")
    local bar
    bar=$(bar_height "$selftest" 99)
    click_in "$selftest" 115 $((61 + bar))
    wait_for_window Update >/dev/null
}

# screen_says TEXT: OCR finds TEXT in the upper left of the screen, where the
# program's windows and dialogs open.
screen_says() {
    local shot="$E2E_TMP/says.png" scale
    import -window root "$shot"
    # Tesseract's reading depends on the picture's scale: two tries.
    for scale in "200%" "300% -colorspace Gray"; do
        # shellcheck disable=SC2086
        convert "$shot" -crop 900x700+0+0 +repage -scale $scale png:- | tesseract stdin - 2>/dev/null |
            tr '\n' ' ' | grep -qF "$1" && return 0
    done
    return 1
}

MANIFEST="$E2E_TMP/glimmora.xml"
serve() {
    "$SERVER" "$PORT" "$MANIFEST" >"$E2E_TMP/server.log" 2>&1 &
    E2E_PIDS+=($!)
    wait_until 10 grep -q ready "$E2E_TMP/server.log" || fail "the manifest server did not start: $(cat "$E2E_TMP/server.log")"
}

# 1. No server: connection refused.
check_for_updates
wait_until 60 screen_says "(Code: 1)" || fail "no communication error was shown"
screenshot update-error.png >/dev/null
xdotool key Return
wait_until 10 bash -c "! xdotool search --onlyvisible --name '^Update\$' >/dev/null" ||
    fail "the update window stayed after the error"

# 2. The running version is published.
printf '<Update><CurrentVersion>%s</CurrentVersion><Description>x</Description><Free>Yes</Free></Update>' \
    "$VERSION" >"$MANIFEST"
serve
check_for_updates
wait_until 60 screen_says "You are using the current version" ||
    fail "the current version was not announced (screen: $(screenshot update-current-failed.png))"
screenshot update-current.png >/dev/null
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
