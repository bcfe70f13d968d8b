#!/usr/bin/env bash
# Speech on the system's real engine: speech-dispatcher with espeak-ng, a
# server of the test's own whose sound goes to a file (ALSA's file plugin over
# its null device), so that nothing is played and what was said is kept.
# Through the program's speaker the engine starts, has voices, and a text said
# reaches the engine's "speaking" and then its "ready"; the program itself
# speaks the parts of a run's phrases, and its Speech window lists the
# engine's languages. Without the engine the test says why and is skipped.
source "$(dirname "$0")/lib.sh"
BIN=${1:?usage: speech.sh path/to/glimmora path/to/speech_probe}
PROBE=${2:?usage: speech.sh path/to/glimmora path/to/speech_probe}

skip() {
    echo "SKIP: $*"
    exit 77
}

command -v speech-dispatcher >/dev/null || skip "speech-dispatcher is not installed"
[ -d /etc/speech-dispatcher ] || skip "speech-dispatcher has no configuration in /etc/speech-dispatcher"
module=$(find /usr/lib -path '*speech-dispatcher-modules/sd_espeak-ng' -print -quit 2>/dev/null || true)
[ -n "$module" ] || skip "speech-dispatcher's espeak-ng module is not installed"

# The server: its configuration with the sound going to a file, its socket,
# log and home (for ALSA's configuration) in the test's folder.
SD="$E2E_TMP/speechd"
SOUND="$SD/sound.raw"
mkdir -p "$SD/home" "$SD/log"
cp -r /etc/speech-dispatcher "$SD/conf"
printf 'DefaultModule espeak-ng\nAudioOutputMethod "alsa"\nAudioALSADevice "glimmora_record"\n' >>"$SD/conf/speechd.conf"
cat >"$SD/home/.asoundrc" <<ASOUND
pcm.glimmora_record {
    type file
    slave.pcm "null"
    file "$SOUND"
    format "raw"
}
ASOUND
HOME="$SD/home" speech-dispatcher -s -t 0 -C "$SD/conf" -S "$SD/socket" -c unix_socket -L "$SD/log" \
    -P "$SD/pid" >"$SD/server.out" 2>&1 &
E2E_PIDS+=($!)
socket_there() { [ -S "$SD/socket" ]; }
wait_until 20 socket_there || skip "speech-dispatcher did not start: $(tail -n 5 "$SD/server.out" "$SD"/log/*.log 2>/dev/null)"
export SPEECHD_ADDRESS="unix_socket:$SD/socket"

# sound_bytes: how many bytes of sound the engine has written, 0 before any.
sound_bytes() {
    if [ -f "$SOUND" ]; then stat -c %s "$SOUND"; else echo 0; fi
}
# audible FROM: whether the sound after byte FROM holds more than silence.
audible() {
    local loud
    loud=$(tail -c +$(($1 + 1)) "$SOUND" | od -An -v -td2 -w2 | awk '$1 > 1000 || $1 < -1000 { n++ } END { print n + 0 }')
    ((loud > 100))
}

# probe MODE ARGS...: runs the speaker alone (speech_probe); its output in PROBE_OUT.
probe() {
    local status=0
    timeout 90 "$PROBE" "$@" >"$E2E_TMP/probe.out" 2>&1 || status=$?
    PROBE_OUT=$(cat "$E2E_TMP/probe.out")
    echo "speech_probe $1: $(tr '\n' ' ' <"$E2E_TMP/probe.out")"
    case $status in
    0) ;;
    2) skip "the speech engine is not available: $PROBE_OUT" ;;
    *) fail "speech_probe $1 ended with status $status: $PROBE_OUT" ;;
    esac
}
# reports: the engine's reports on the utterances, in one line.
reports() { grep -E '^(begun|finished) ' "$E2E_TMP/probe.out" | tr '\n' ' '; }

# Voices, then two texts in two languages, each from "speaking" to "ready".
probe say en "Glimmora speaks." de "Guten Tag, wie geht es dir?"
voices=$(awk '$1 == "voices" { print $2 }' "$E2E_TMP/probe.out")
[ "${voices:-0}" -ge 1 ] || fail "the engine reports no voice"
[ "$(reports)" = "begun 1 finished 1 begun 2 finished 2 " ] ||
    fail "the engine did not go from speaking to ready for each text: $PROBE_OUT"
probe_bytes=$(sound_bytes)
((probe_bytes > 0)) || fail "the engine wrote no sound"
audible 0 || fail "the sound the engine wrote is silence"
echo "the speaker: $voices voices, $probe_bytes bytes of sound for two texts"

long="This is a long sentence that the engine has no time to finish, for it is cut off at once by the next one."
# A text cut off by the next: only the next one finishes.
probe cut en "$long" "Short."
[[ "$(reports)" == *"begun 2 finished 2 "* ]] || fail "the text that cut off the first was not said: $PROBE_OUT"
[[ "$(reports)" != *"finished 1 "* ]] || fail "the text cut off was reported as finished: $PROBE_OUT"
# A text stopped at once: never reported as finished.
probe stop en "$long"
[[ "$(reports)" != *"finished 1 "* ]] || fail "the text stopped was reported as finished: $PROBE_OUT"

# sound_settled: whether the engine has written nothing more for half a second.
sound_settled() {
    local size
    size=$(sound_bytes)
    sleep 0.5
    [ "$(sound_bytes)" = "$size" ]
}

# The program: both parts of each phrase, Part A in German, Part B in English.
printf 'Guten Morgen\tgood morning\nDanke\tthank you\n' >"$E2E_CONFIG/glimmora4.txt"
printf '#Window1Position 100,40\n#AOnscreenTime 3000\n#BOnScreenTime 3000\n#PeriodBetweenFlashes 20000\n#RandomSeqMode StepThrough\n#RGBcolor 0,0,0\n#MyFontBold True\n#MyFontSize Normal\n' \
    >"$E2E_CONFIG/glimmora3.txt"
printf '[Speech]\nspeak=both\npartALanguage=de_DE\npartBLanguage=en_GB\n' >"$E2E_CONFIG/glimmora.ini"
start_xserver 1280x800
start_wm
start_app "$BIN"
win=$(wait_for_window Glimmora)
bar=$(bar_height "$win" 64)
band=$(wait_for_overlay)
# Flash Text > Speech...: the options, with the engine's languages once it has
# started (the run speaks from then on).
activate "$win"
open_menu "Flash"
xdotool key Down Down Down Down Return # Show, Progress, Desktop..., Speech...
sw=$(wait_for_window "Speech")
wait_until 10 is_viewable "$sw" || fail "the Speech window did not show"
# speech_window_reads PATTERN: whether the window's text, as OCR reads it
# (left in OCR_TEXT), matches PATTERN.
speech_window_reads() {
    screenshot speech-window.png >/dev/null
    local x y w h
    read_geometry "$sw" x y w h
    OCR_TEXT=$(convert "$E2E_ARTIFACTS/speech-window.png" -crop "${w}x${h}+${x}+${y}" +repage -scale 200% \
        -colorspace Gray png:- | tesseract stdin - 2>/dev/null | tr '\n' ' ')
    [[ "$OCR_TEXT" =~ $1 ]]
}
wait_until 20 speech_window_reads 'German' || fail "the Speech window does not show German for Part A: '$OCR_TEXT'"
speech_window_reads 'Part A and Part B' || fail "the Speech window does not say both parts are spoken: '$OCR_TEXT'"
echo "the Speech window: $E2E_ARTIFACTS/speech-window.png"
activate "$sw"
xdotool key Escape
wait_until 10 is_unmapped "$sw" || fail "Escape did not close the Speech window"

click_in "$win" 271 $((30 + bar)) # Setup
setup=$(wait_for_window "Glimmora Setup")
wait_for_focus "$setup"
xdotool key Return # Done
wait_until 10 is_unmapped "$setup" || fail "Done did not put the setup window away"
wait_until 10 button_enabled "$win" 30 $((24 + bar)) 60 12 || fail "Start is still greyed out after Done"

# Part A is said as it appears, 100 ms after Start: the sound so far is
# measured before.
before=$(sound_bytes)
started_at=$(now_ms)
"$BIN" --start || fail "--start failed"
wait_until 10 is_viewable "$band" || fail "--start showed no phrase"
spoke() { (($(sound_bytes) > before)); }
wait_until 15 spoke || fail "Part A was shown but nothing was said"
wait_until 10 sound_settled || fail "the engine did not stop writing after Part A"
audible "$before" || fail "what was said of Part A is silence"
screenshot speech-partA.png >/dev/null
partA_bytes=$(($(sound_bytes) - before))
# Part B appears 1 s after Part A's 3 s, and is said then.
before=$(sound_bytes)
wait_until 15 spoke || fail "Part B was shown but nothing was said"
partB_at=$(($(now_ms) - started_at))
((partB_at >= 3500)) || fail "sound came $partB_at ms after Start: before Part B"
wait_until 10 sound_settled || fail "the engine did not stop writing after Part B"
audible "$before" || fail "what was said of Part B is silence"
partB_bytes=$(($(sound_bytes) - before))
echo "the program said Part A ($partA_bytes bytes) and, $partB_at ms after Start, Part B ($partB_bytes bytes)"
"$BIN" --stop || fail "--stop failed"

"$BIN" --quit || fail "--quit failed"
# Returned once the program has ended, the speech engine's thread with it.
! e2e_running "$APP_PID" || fail "--quit returned while the program still runs"
wait_for_exit 20 || fail "the program did not end"
[ "$APP_STATUS" -eq 0 ] || fail "the program ended with status $APP_STATUS"
grep -q '^speak=both$' "$E2E_CONFIG/glimmora.ini" || fail "the speech options were lost: $(cat "$E2E_CONFIG/glimmora.ini")"
[ "$(wc -l <"$E2E_CONFIG/glimmora3.txt")" -eq 8 ] || fail "the settings file does not have eight lines"
echo "e2e speech: passed"
