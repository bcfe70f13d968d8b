#!/usr/bin/env bash
# Saving on a full disk: the program is ended by the system (SIGTERM) while
# its Preferences folder, a small file system of its own, has no room left.
# The files it holds stay whole, what could not be saved is told on standard
# error, and the program ends without waiting for anyone to click a message.
source "$(dirname "$0")/lib.sh"
BIN=${1:?usage: savefailure.sh path/to/glimmora}

# A small file system as the Preferences folder; where mounting is not
# allowed (not root, no tmpfs), the test is skipped and says why.
if ! why=$(mount -t tmpfs -o size=64k tmpfs "$E2E_CONFIG" 2>&1); then
    echo "SKIP: a small file system cannot be mounted here: $why" >&2
    exit 77
fi
cleanup_mount() {
    umount -l "$E2E_CONFIG" 2>/dev/null || true
}
trap 'cleanup_mount; e2e_cleanup' EXIT

start_xserver 1280x800
start_wm

# add_row TABLE: types Cuba / Havana into the phrase table's window and adds the row.
add_row() {
    local bar
    bar=$(bar_height "$1" 385)
    click_in "$1" 160 $((258 + bar))
    xdotool type --delay 20 "Cuba"
    click_in "$1" 450 $((258 + bar))
    xdotool type --delay 20 "Havana"
    xdotool key Return
}

fill_disk() {
    dd if=/dev/zero of="$E2E_CONFIG/filler" bs=4k 2>/dev/null || true
    dd if=/dev/zero of="$E2E_CONFIG/filler" bs=1 oflag=append conv=notrunc 2>/dev/null || true
}

for case in unchanged-table changed-table; do
    rm -f "$E2E_CONFIG"/*
    printf '#Window1Position 100,40\n#AOnscreenTime 4000\n#BOnScreenTime 4000\n#PeriodBetweenFlashes 12000\n#RandomSeqMode StepThrough\n#RGBcolor 0,0,0\n#MyFontBold True\n#MyFontSize Normal\n' \
        >"$E2E_CONFIG/glimmora3.txt"
    if [ "$case" = changed-table ]; then
        : >"$E2E_CONFIG/glimmora4.txt" # an empty table: the phrase table opens
    else
        printf 'Peru\tLima\nChad\tN'"'"'Djamena\n' >"$E2E_CONFIG/glimmora4.txt"
    fi
    cp "$E2E_CONFIG/glimmora3.txt" "$E2E_TMP/settings.before"
    cp "$E2E_CONFIG/glimmora4.txt" "$E2E_TMP/table.before"
    start_app "$BIN"
    if [ "$case" = changed-table ]; then
        box=$(wait_for_window Glimmora)
        xdotool windowactivate --sync "$box" key Return
        table=$(wait_for_window "Flash Text Maintenance")
        add_row "$table"
        # The row is in the table once the count under it reads 1.
        wait_until 10 test "$(xdotool getactivewindow getwindowname 2>/dev/null)" = "Flash Text Maintenance" ||
            fail "the phrase table lost the focus while a row was added"
    else
        wait_for_window Glimmora >/dev/null
    fi
    fill_disk
    df_line=$(df -k "$E2E_CONFIG" | tail -1)
    [ "$(awk '{print $4}' <<<"$df_line")" -eq 0 ] || fail "the disk is not full: $df_line"
    kill -s TERM "$APP_PID"
    wait_for_exit 20 || {
        screenshot "savefailure-$case-stuck.png" >/dev/null
        fail "$case: after SIGTERM on a full disk the program did not end: $(managed_titles | tr '\n' '|')"
    }
    [ "$APP_STATUS" -eq 0 ] || fail "$case: after SIGTERM the program ended with status $APP_STATUS"
    cmp -s "$E2E_TMP/settings.before" "$E2E_CONFIG/glimmora3.txt" ||
        fail "$case: the settings file was damaged: $(od -c "$E2E_CONFIG/glimmora3.txt" | head -3)"
    cmp -s "$E2E_TMP/table.before" "$E2E_CONFIG/glimmora4.txt" ||
        fail "$case: the phrase table was damaged: $(od -c "$E2E_CONFIG/glimmora4.txt" | head -3)"
    grep -q "The settings could not be saved" "$E2E_TMP/app.log" ||
        fail "$case: standard error did not say the settings could not be saved: $(cat "$E2E_TMP/app.log")"
    if [ "$case" = changed-table ]; then
        grep -q "The phrase table could not be saved" "$E2E_TMP/app.log" ||
            fail "$case: standard error did not say the table could not be saved: $(cat "$E2E_TMP/app.log")"
    fi
done
# A signal while a "could not be saved" message waits for its OK ends the
# program all the same, the message said on standard error: at the quit (the
# settings) and when the phrase table is closed (the table, saved once more,
# since the disk has room again by then).
for case in quit-message table-message; do
    for signal in TERM INT HUP; do
        [ "$case" = table-message ] && [ "$signal" != TERM ] && continue
        rm -f "$E2E_CONFIG"/*
        printf '#Window1Position 100,40\n#AOnscreenTime 4000\n#BOnScreenTime 4000\n#PeriodBetweenFlashes 12000\n#RandomSeqMode StepThrough\n#RGBcolor 0,0,0\n#MyFontBold True\n#MyFontSize Normal\n' \
            >"$E2E_CONFIG/glimmora3.txt"
        printf 'Peru\tLima\n' >"$E2E_CONFIG/glimmora4.txt"
        start_app "$BIN"
        win=$(wait_for_window Glimmora)
        if [ "$case" = table-message ]; then
            "$BIN" --show-table 2>"$E2E_TMP/err" || fail "--show-table failed: $(cat "$E2E_TMP/err")"
            table=$(wait_for_window "Flash Text Maintenance")
            add_row "$table"
            fill_disk
            wmctrl -i -c "$table"
        else
            fill_disk
            wmctrl -i -c "$win" # closing the control window quits
        fi
        # The message: a window of the program's that is neither the control window nor the table.
        message_up() {
            local id
            for id in $(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null); do
                [ "$id" = "$win" ] && continue
                [ "$(window_name "$id")" = Glimmora ] && return 0
            done
            return 1
        }
        wait_until 20 message_up || fail "$case: no message came: $(managed_titles | tr '\n' '|')"
        screenshot "savefailure-$case-$signal.png" >/dev/null
        [ "$case" = table-message ] && rm -f "$E2E_CONFIG/filler" # room again
        kill -s "$signal" "$APP_PID"
        wait_for_exit 20 || {
            screenshot "savefailure-$case-$signal-stuck.png" >/dev/null
            fail "$case: SIG$signal while the message was up did not end the program: $(managed_titles | tr '\n' '|')"
        }
        if [ "$case" = table-message ]; then
            grep -q $'^Cuba\tHavana$' "$E2E_CONFIG/glimmora4.txt" ||
                fail "$case: the table was not saved once the disk had room: $(cat "$E2E_CONFIG/glimmora4.txt")"
            grep -q "The phrase table could not be saved" "$E2E_TMP/app.log" ||
                fail "$case: standard error did not say what the message said: $(cat "$E2E_TMP/app.log")"
        else
            grep -q "The settings could not be saved" "$E2E_TMP/app.log" ||
                fail "$case: standard error did not say the settings could not be saved: $(cat "$E2E_TMP/app.log")"
        fi
        echo "$case, SIG$signal: ended ($APP_STATUS)"
    done
done
echo "e2e savefailure: passed"
