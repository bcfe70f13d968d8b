#!/usr/bin/env bash
# The program's life as the system sees it: SIGTERM, SIGINT and SIGHUP each
# end it the usual way (a changed phrase table saved, the settings written);
# a second start while it runs gives way to the first and brings it forward;
# a lock left by a killed program does not stop the next start.
source "$(dirname "$0")/lib.sh"
BIN=${1:?usage: lifecycle.sh path/to/glimmora}

start_xserver 1280x800
start_wm

for signal in TERM INT HUP; do
    rm -f "$E2E_CONFIG"/*
    : >"$E2E_CONFIG/glimmora4.txt" # an empty table: the phrase table opens
    start_app "$BIN"
    box=$(wait_for_window Glimmora)
    activate "$box"
    xdotool key Return
    wait_until 10 is_unmapped "$box" || fail "the message about the empty table did not close"
    table=$(wait_for_window "Flash Text Maintenance")
    bar=$(bar_height "$table" 385)
    activate "$table"
    click_in "$table" 160 $((258 + bar))
    xdotool type --delay 20 "Peru"
    click_in "$table" 450 $((258 + bar))
    xdotool type --delay 20 "Lima"
    xdotool key Return
    # The row is in the table once the table shows it.
    row_shown() {
        shot=$(screenshot "table-$signal.png")
        local tx ty _w _h
        read_geometry "$table" tx ty _w _h
        reads "$shot" $((tx + 20)) $((ty + bar + 36)) 250 18 '^Peru$'
    }
    OCR_TEXT=""
    wait_until 10 row_shown || fail "the table's first row reads '$OCR_TEXT' after adding Peru (see $shot)"
    kill -s "$signal" "$APP_PID"
    wait_for_exit 20 || fail "SIG$signal did not end the program"
    [ "$APP_STATUS" -eq 0 ] || fail "after SIG$signal the program ended with status $APP_STATUS"
    printf 'Peru\tLima\n' | cmp -s - "$E2E_CONFIG/glimmora4.txt" ||
        fail "after SIG$signal the phrase table holds: $(od -c "$E2E_CONFIG/glimmora4.txt" | head -3)"
    [ "$(wc -l <"$E2E_CONFIG/glimmora3.txt")" -eq 8 ] || fail "after SIG$signal the settings were not written"
done

# A second start gives way to the first, which comes to the front.
start_app "$BIN"
first=$APP_PID
win=$(wait_for_window Glimmora)
xmessage -geometry +300+300 "another program" &
E2E_PIDS+=($!)
other=$(wait_for_window xmessage)
activate "$other"
on_top() {
    [ "$(xprop -root _NET_CLIENT_LIST_STACKING | awk -F', ' '{print $NF}' | tr -d ' ')" = "$(printf '0x%x' "$win")" ]
}
! on_top || fail "the control window was on top before the second start"
status=0
QT_QPA_PLATFORM=xcb timeout 20 "$BIN" 2>"$E2E_TMP/second.err" || status=$?
[ "$status" -eq 0 ] || fail "the second start ended with status $status"
grep -q "already running" "$E2E_TMP/second.err" || fail "the second start said: $(cat "$E2E_TMP/second.err")"
wait_until 10 on_top || fail "the running program's control window did not come to the front"
screenshot second-start.png >/dev/null

# Killed outright, it leaves its lock behind; the next start takes it over.
kill -9 "$first"
wait "$first" 2>/dev/null || true
# Its window goes with its connection to the X server.
wait_until 10 window_gone "$win" || fail "the killed program's window stayed"
locks=("$XDG_RUNTIME_DIR"/glimmora-*.lock)
[ -e "${locks[0]}" ] || fail "the killed program left no lock in $XDG_RUNTIME_DIR: $(ls -A "$XDG_RUNTIME_DIR")"
start_app "$BIN"
second=$APP_PID
win=$(wait_for_window Glimmora)

# A lock file that is not one (cut short by a full disk, or garbage) does not
# stop a start either, and nothing is said to be running.
kill -9 "$second"
wait "$second" 2>/dev/null || true
wait_until 10 window_gone "$win" || fail "the killed program's window stayed"
printf '\0\0garbage' >"${locks[0]}"
start_app "$BIN"
wait_for_window Glimmora >/dev/null
! grep -q "already running" "$E2E_TMP/app.log" || fail "a start over a garbage lock said: $(cat "$E2E_TMP/app.log")"
# Start-up is over once its last window, the band's, has been made.
wait_for_overlay >/dev/null
wmctrl -F -c Glimmora
wait_for_exit 20 || fail "the program did not end"
[ "$APP_STATUS" -eq 0 ] || fail "the program ended with status $APP_STATUS"
echo "e2e lifecycle: passed"
