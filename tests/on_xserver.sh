#!/usr/bin/env bash
# on_xserver.sh PROGRAM [ARGS...]: runs a test program on an X server of its
# own, a private Xvfb on a free display, with Qt's X11 platform; the server is
# ended, by its process id, when the program ends.
set -euo pipefail

dir=$(mktemp -d)
xvfb_pid=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$dir"
}
trap cleanup EXIT

# Whether the server still runs; one that has ended unwaited is a zombie.
xvfb_running() {
    local stat
    stat=$(ps -o stat= -p "$xvfb_pid" 2>/dev/null) || return 1
    [ -n "$stat" ] && [ "${stat:0:1}" != Z ]
}

Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp -noreset 9>"$dir/display" 2>"$dir/xvfb.log" &
xvfb_pid=$!
# The display's number and a new line, once the server takes connections.
deadline=$((SECONDS + 20))
until grep -qs '^[0-9]\+$' "$dir/display"; do
    if ((SECONDS >= deadline)) || ! xvfb_running; then
        echo "on_xserver.sh: Xvfb did not start: $(cat "$dir/xvfb.log")" >&2
        exit 1
    fi
    sleep 0.05
done

export DISPLAY=":$(tr -dc 0-9 <"$dir/display")"
export QT_QPA_PLATFORM=xcb
# A runtime folder of its own, as a desktop session has one.
export XDG_RUNTIME_DIR="$dir/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY
status=0
"$@" || status=$?
exit "$status"
