#!/usr/bin/env bash
# The .deb as a user gets it: CPack makes it from this build; it holds the
# program, its desktop entry, AppStream metadata and icons and nothing else
# (no test or benchmark programs, no modules); the desktop files validate;
# and the program it installs starts with the system's Qt, shows its control
# window under the window class its desktop entry names, opens the print
# dialog when asked to print, and ends cleanly when that is closed.
source "$(dirname "$0")/lib.sh"
usage="usage: package.sh path/to/cpack build-dir version"
CPACK=${1:?$usage}
BUILD=$(cd "${2:?$usage}" && pwd)
VERSION=${3:?$usage}
APP_ID=org.example.glimmora

arch=$(dpkg --print-architecture)
"$CPACK" -G DEB --config "$BUILD/CPackConfig.cmake" -B "$E2E_TMP/pkg" >"$E2E_TMP/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$E2E_TMP/cpack.log")"
deb=$E2E_TMP/pkg/glimmora_${VERSION}_${arch}.deb
[ -f "$deb" ] || fail "no glimmora_${VERSION}_${arch}.deb; cpack made: $(ls "$E2E_TMP/pkg")"

# The control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = glimmora ] || fail "package name: $(field Package)"
[ "$(field Version)" = "$VERSION" ] || fail "package version: $(field Version)"
[ "$(field Section)" = education ] || fail "section: $(field Section)"
[ -n "$(field Maintainer)" ] && [ -n "$(field Homepage)" ] || fail "no maintainer or home page"
depends=$(field Depends)
for lib in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6printsupport6; do
    [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] || fail "Depends lacks $lib: $depends"
done

# Exactly these files, under /usr.
sizes=(16 22 24 32 48 64 128 256)
expected=$(
    {
        echo usr/bin/glimmora
        echo usr/share/applications/$APP_ID.desktop
        echo usr/share/metainfo/$APP_ID.metainfo.xml
        echo usr/share/icons/hicolor/scalable/apps/glimmora.svg
        for n in "${sizes[@]}"; do echo "usr/share/icons/hicolor/${n}x${n}/apps/glimmora.png"; done
    } | sort
)
contents=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sed 's|^\./||' | sort)
[ "$contents" = "$expected" ] || fail "the package holds other files than expected:
$(diff <(echo "$expected") <(echo "$contents"))"
folders=$(dpkg-deb -c "$deb" | awk '$1 ~ /^d/ { print $NF }' | sed 's|^\./||')
! grep -q '^usr/lib' <<<"$folders" || fail "the package makes folders under /usr/lib: $(grep '^usr/lib' <<<"$folders")"

root=$E2E_TMP/root
dpkg -x "$deb" "$root"

for n in "${sizes[@]}"; do
    size=$(convert "$root/usr/share/icons/hicolor/${n}x${n}/apps/glimmora.png" -format '%wx%h' info:)
    [ "$size" = "${n}x${n}" ] || fail "the ${n}x${n} icon is $size"
done

desktop=$root/usr/share/applications/$APP_ID.desktop
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
! grep -Eiq 'error|warning' <<<"$report" || fail "desktop-file-validate: $report"
metainfo=$root/usr/share/metainfo/$APP_ID.metainfo.xml
report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $report"
report=$(appstreamcli validate-tree --no-net "$root" 2>&1) || fail "appstreamcli validate-tree: $report"

# The entry and the metadata agree with each other and with the build.
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Exec)" = glimmora ] && [ "$(entry Icon)" = glimmora ] || fail "Exec or Icon: $(cat "$desktop")"
[[ ";$(entry Categories)" == *";Education;"* ]] || fail "not in Education: $(entry Categories)"
grep -q "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$metainfo" ||
    fail "the metadata does not launch $APP_ID.desktop"
grep -q "<release version=\"$VERSION\"" "$metainfo" || fail "the metadata has no release $VERSION"
wm_class=$(entry StartupWMClass)
[ -n "$wm_class" ] || fail "no StartupWMClass in the desktop entry"

# The program carries nothing of the build, and links the network and print
# libraries itself: nothing is loaded by name later.
dynamic=$(readelf -d "$root/usr/bin/glimmora")
! grep -Eq 'R(UN)?PATH' <<<"$dynamic" || fail "the program has a run path: $(grep -E 'R(UN)?PATH' <<<"$dynamic")"
for lib in Qt6Network Qt6PrintSupport; do
    grep -q "NEEDED.*lib$lib" <<<"$dynamic" || fail "the program does not link lib$lib"
done

# The installed program, with the system's Qt.
start_xserver 1280x800
start_wm
start_app "$root/usr/bin/glimmora"
win=$(wait_for_window Glimmora)
[ "$(readlink -f "/proc/$APP_PID/exe")" = "$(readlink -f "$root/usr/bin/glimmora")" ] ||
    fail "the running program is not the installed one"
! grep -F "$BUILD/" "/proc/$APP_PID/maps" >/dev/null || fail "the installed program loads files from the build"
# WM_CLASS(STRING) = "instance", "class": the class is what StartupWMClass names.
class=$(xprop -id "$win" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
[ "$class" = "$wm_class" ] || fail "the window's class is '$class', the desktop entry says '$wm_class'"

# Printing opens the print dialog.
activate "$win"
xdotool key ctrl+p
print=$(wait_for_window Print)
wait_for_focus "$print"
xdotool key Escape
wait_until 20 bash -c '! xdotool search --onlyvisible --name "^Print$" >/dev/null' ||
    fail "the print dialog stayed open after Escape"

wmctrl -F -c Glimmora
wait_for_exit 20 || fail "the program did not end after its window was closed"
[ "$APP_STATUS" -eq 0 ] || fail "the program ended with status $APP_STATUS; log: $(cat "$E2E_TMP/app.log")"
echo "e2e package: passed ($(basename "$deb"))"
