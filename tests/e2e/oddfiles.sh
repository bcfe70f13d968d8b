#!/usr/bin/env bash
# Files that are not what they should be: a pipe where the options file
# "glimmora.ini" goes (or a link to one), a pipe where the one-instance lock
# goes, an options file of 98 MB and a settings file with a colour of 10 MB.
# Opened unchecked, a pipe waits for a writer for ever: the control window
# must come up all the same, each time, and the program end cleanly.
source "$(dirname "$0")/lib.sh"
BIN=${1:?usage: oddfiles.sh path/to/glimmora}
# CASES="pipe large" runs only those cases.

start_xserver 1280x800
start_wm

# The most memory the program may take with an options file of 98 MB: far
# below what reading that file took (230 MB here), and well above what it
# takes with none.
MOST_KB=$((150 * 1024))
# Built with the address sanitizer (make test-asan), the program holds about
# three times as much to begin with (its shadow memory and quarantine).
[[ $(ldd "$BIN" 2>/dev/null) == *libasan* ]] && MOST_KB=$((3 * MOST_KB))

# The one-instance lock, named after the preferences folder.
lock_path() {
    local hash
    hash=$(printf '%s' "$(realpath "$E2E_CONFIG")" | sha256sum | cut -c1-16)
    echo "$XDG_RUNTIME_DIR/glimmora-$hash.lock"
}

only_the_control_window() {
    [ "$(managed_titles)" = Glimmora ]
}

settings() {
    printf '#Window1Position 70,10\n#AOnscreenTime 5000\n#BOnScreenTime 2000\n#PeriodBetweenFlashes 10000\n'
    printf '#RandomSeqMode Random\n#RGBcolor %s\n#MyFontBold True\n#MyFontSize Normal\n' "$1"
}

for case in ${CASES:-pipe link-to-pipe lock-pipe large}; do
    rm -rf "$E2E_CONFIG"/* "$XDG_RUNTIME_DIR"/*
    printf 'Peru\tLima\n' >"$E2E_CONFIG/glimmora4.txt"
    settings 0,0,0 >"$E2E_CONFIG/glimmora3.txt"
    case $case in
    pipe) mkfifo "$E2E_CONFIG/glimmora.ini" ;;
    link-to-pipe)
        mkfifo "$E2E_TMP/pipe-$case"
        ln -s "$E2E_TMP/pipe-$case" "$E2E_CONFIG/glimmora.ini"
        ;;
    lock-pipe) mkfifo "$(lock_path)" ;;
    large)
        # Options a user set, then 98 MB of comments; and a colour of 10 MB.
        { printf '[Learning]\ngrading=false\n'; head -c $((98 * 1024 * 1024)) /dev/zero | tr '\0' ';'; } \
            >"$E2E_CONFIG/glimmora.ini"
        settings "0,0,255$(head -c $((10 * 1024 * 1024)) /dev/zero | tr '\0' ' ')" >"$E2E_CONFIG/glimmora3.txt"
        ;;
    esac
    start_app "$BIN"
    first=$(wait_for_window Glimmora 30)
    if [ "$case" != lock-pipe ]; then
        # The options file could not be read: said once, before the control
        # window (a message box titled Glimmora too).
        xdotool windowactivate --sync "$first" key Return
    fi
    wait_for_overlay 30 >/dev/null
    wait_until 10 only_the_control_window ||
        fail "$case: expected only the control window, there are: $(managed_titles)"
    if [ "$case" = large ]; then
        peak=$(awk '/^VmHWM:/ {print $2}' "/proc/$APP_PID/status")
        echo "e2e oddfiles: with a 98 MB options file the program took at most $peak kB"
        ((peak < MOST_KB)) || fail "$case: the program took $peak kB, more than $MOST_KB kB"
    fi
    wmctrl -F -c Glimmora
    wait_for_exit 20 || fail "$case: the program did not end after its window was closed"
    [ "$APP_STATUS" -eq 0 ] || fail "$case: the program ended with status $APP_STATUS; log: $(cat "$E2E_TMP/app.log")"
    case $case in
    pipe) [ -p "$E2E_CONFIG/glimmora.ini" ] || fail "$case: the pipe was replaced" ;;
    link-to-pipe) [ -L "$E2E_CONFIG/glimmora.ini" ] && [ -p "$E2E_TMP/pipe-$case" ] || fail "$case: the link was replaced" ;;
    large)
        # The colour is written back as the program holds it, not as 10 MB.
        size=$(stat -c %s "$E2E_CONFIG/glimmora3.txt")
        ((size < 1000)) || fail "$case: the settings file was written back with $size bytes"
        grep -qx '#RGBcolor 0,0,255' "$E2E_CONFIG/glimmora3.txt" ||
            fail "$case: the colour was not kept: $(grep RGBcolor "$E2E_CONFIG/glimmora3.txt" | cut -c1-40)"
        ;;
    esac
done
echo "e2e oddfiles: passed"
