#!/usr/bin/env bash
# A Wayland session: the program, started inside a headless Wayland
# compositor (weston) that offers XWayland, comes up through XWayland and
# says so once; its control window is mapped there; a command from the
# command line reaches it. Where the desktop keeps the shortcuts (a stand-in
# desktop portal on a private session bus), the program asks it to bind its
# pause and grading shortcuts, and the portal's activation of "pause"
# pauses the run. Without XWayland it says what is missing and does not start.
#
# The headless compositor has no input devices, and XWayland ends when it is
# sent input through XTEST: the windows are driven by keys sent straight to
# them (xdotool key --window), never by the pointer.
source "$(dirname "$0")/lib.sh"
BIN=${1:?usage: wayland.sh path/to/glimmora path/to/fake_portal}
PORTAL=${2:?usage: wayland.sh path/to/glimmora path/to/fake_portal}

printf 'Norway\tOslo\nPeru\tLima\n' >"$E2E_CONFIG/glimmora4.txt"
export XDG_CONFIG_HOME="$E2E_CONFIG"

# XWayland makes its sockets in /tmp/.X11-unix, which must be there.
if [ ! -d /tmp/.X11-unix ] && ! { mkdir -p /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix; } 2>/dev/null; then
    echo "SKIP: /tmp/.X11-unix is missing and cannot be made here, so XWayland cannot start"
    exit 77
fi

# Without XWayland: a Wayland session without DISPLAY.
status=0
env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY=nowhere XDG_SESSION_TYPE=wayland "$BIN" \
    >"$E2E_TMP/no-xwayland.out" 2>&1 || status=$?
[ "$status" = 2 ] || fail "without XWayland the program ended with $status: $(cat "$E2E_TMP/no-xwayland.out")"
grep -q 'XWayland' "$E2E_TMP/no-xwayland.out" || fail "without XWayland it said: $(cat "$E2E_TMP/no-xwayland.out")"
grep -q 'apt install xwayland' "$E2E_TMP/no-xwayland.out" || fail "it does not say how to get XWayland"
echo "without XWayland: $(head -c 120 "$E2E_TMP/no-xwayland.out")..."

# The compositor, with XWayland started on the first X11 client.
socket="glimmora-e2e-$$"
weston --backend=headless-backend.so --use-pixman --xwayland --socket="$socket" --width=1280 --height=800 \
    --log="$E2E_TMP/weston.log" >"$E2E_TMP/weston.out" 2>&1 &
E2E_PIDS+=($!)
xdisplay() {
    grep -o 'xserver listening on display :[0-9]*' "$E2E_TMP/weston.log" 2>/dev/null | tail -n 1 | grep -o ':[0-9]*$'
}
wait_until 20 xdisplay || fail "weston did not offer XWayland: $(tail -n 5 "$E2E_TMP/weston.log" 2>&1)"
export WAYLAND_DISPLAY="$socket" XDG_SESSION_TYPE=wayland DISPLAY
DISPLAY=$(xdisplay)
unset QT_QPA_PLATFORM
echo "weston's XWayland display: $DISPLAY"

# A private session bus, and the stand-in portal on it.
dbus-daemon --session --nofork --print-address=3 3>"$E2E_TMP/bus" >"$E2E_TMP/dbus.log" 2>&1 &
E2E_PIDS+=($!)
wait_until 10 grep -q . "$E2E_TMP/bus" || fail "the session bus did not start: $(cat "$E2E_TMP/dbus.log")"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$E2E_TMP/bus")
export DBUS_SESSION_BUS_ADDRESS
mkfifo "$E2E_TMP/portal-in"
"$PORTAL" <"$E2E_TMP/portal-in" >"$E2E_TMP/portal.log" 2>&1 &
E2E_PIDS+=($!)
exec {portal_in}>"$E2E_TMP/portal-in"
portal_ready() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
        string:org.freedesktop.portal.Desktop | grep -q 'boolean true'
}
wait_until 10 portal_ready || fail "the stand-in portal did not start: $(cat "$E2E_TMP/portal.log")"

"$BIN" >"$E2E_TMP/app.log" 2>&1 &
APP_PID=$!
E2E_PIDS+=($APP_PID)
win=$(wait_for_window Glimmora 30)
echo "the control window is mapped on XWayland: $(window_geometry "$win")"
said=$(grep -c 'runs through XWayland' "$E2E_TMP/app.log" || true)
[ "$said" = 1 ] || fail "the program said $said times that it runs through XWayland: $(cat "$E2E_TMP/app.log")"
timeout 20 import -window "$win" "$E2E_ARTIFACTS/wayland-control.png" 2>/dev/null ||
    echo "note: the control window could not be pictured"

# Its shortcuts are bound through the portal.
bound() {
    grep -q '^BindShortcuts' "$E2E_TMP/portal.log"
}
wait_until 20 bound || fail "the program did not ask the portal to bind its shortcuts: $(cat "$E2E_TMP/portal.log")"
for id in pause knew missed; do
    grep '^BindShortcuts' "$E2E_TMP/portal.log" | grep -q "$id" ||
        fail "the portal was not asked to bind '$id': $(grep '^BindShortcuts' "$E2E_TMP/portal.log")"
done

# A run, through the keys sent to the windows: Setup (the default button),
# Done, Start.
xdotool key --window "$win" Return
setup=$(wait_for_window "Glimmora Setup")
xdotool key --window "$setup" Return
wait_until 10 is_unmapped "$setup" || fail "Done did not put the setup window away"
"$BIN" --start 2>"$E2E_TMP/err" || fail "--start failed: $(cat "$E2E_TMP/err")"

# The portal's "pause" pauses the run: then, and only then, --continue
# applies (refused, it changes nothing, so it can be asked again).
"$BIN" --continue 2>/dev/null && fail "--continue applied before the portal's pause"
echo "activate pause" >&"$portal_in"
wait_until 10 "$BIN" --continue ||
    fail "the portal's pause did not pause the run: $("$BIN" --continue 2>&1); the portal: $(cat "$E2E_TMP/portal.log")"
# And again: it continues the paused run.
"$BIN" --pause 2>"$E2E_TMP/err" || fail "--pause failed: $(cat "$E2E_TMP/err")"
echo "activate pause" >&"$portal_in"
wait_until 10 "$BIN" --pause || fail "the portal's second pause did not continue the run"

# A command reaches it: the table opens, and holds the running run until
# --continue.
"$BIN" --continue 2>"$E2E_TMP/err" || fail "--continue failed: $(cat "$E2E_TMP/err")"
"$BIN" --show-table 2>"$E2E_TMP/err" || fail "--show-table failed: $(cat "$E2E_TMP/err")"
table=$(wait_for_window "Flash Text Maintenance")
timeout 20 import -window "$table" "$E2E_ARTIFACTS/wayland-table.png" 2>/dev/null || true
"$BIN" --continue 2>"$E2E_TMP/err" || fail "--continue of the run held by the table failed: $(cat "$E2E_TMP/err")"

"$BIN" --quit 2>"$E2E_TMP/err" || fail "--quit failed: $(cat "$E2E_TMP/err")"
wait_for_exit 20 || fail "the program still runs after --quit"
[ "$APP_STATUS" = 0 ] || fail "the program ended with $APP_STATUS"
echo "PASS"
