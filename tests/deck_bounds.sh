#!/usr/bin/env bash
# The deck reader on files made to hold it up: each is read by read_deck in a
# process of its own under a limit of address space (ulimit -v) and of time
# (timeout), and must end within both with the answer expected (pairs, or a
# refusal that says why). A crash, a kill at the time limit or a failed
# allocation fails the test.
#
#   deck_bounds.sh path/to/read_deck path/to/make_deck
set -uo pipefail
READ=${1:?usage: deck_bounds.sh path/to/read_deck path/to/make_deck}
MAKE=${2:?usage: deck_bounds.sh path/to/read_deck path/to/make_deck}
work=$(mktemp -d "${TMPDIR:-/tmp}/deck-bounds.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
failures=0
# Built with the address sanitizer (make test-asan)?
sanitized=0
[[ $(ldd "$READ" 2>/dev/null) == *libasan* ]] && sanitized=1

fail() {
    echo "deck_bounds: FAIL $*" >&2
    failures=$((failures + 1))
}

# bounded NAME SECONDS MEGABYTES PATTERN FILE [ARGS...]: read_deck FILE ARGS
# must end within SECONDS and an address space of MEGABYTES with a line
# matching PATTERN.
bounded() {
    local name=$1 seconds=$2 megabytes=$3 pattern=$4
    shift 4
    local out status start=$SECONDS
    if ((sanitized)); then
        # The sanitizers reserve terabytes of address space: the bound is on
        # what the process holds (three times the plain build's, as their
        # allocator keeps more), and on four times the time.
        seconds=$((seconds * 4))
        out=$(
            ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}hard_rss_limit_mb=$((megabytes * 3))" \
                exec timeout -s KILL "$seconds" "$READ" "$@" 2>&1
        )
    else
        out=$(
            ulimit -v $((megabytes * 1024))
            exec timeout -s KILL "$seconds" "$READ" "$@" 2>&1
        )
    fi
    status=$?
    if ((status == 137)); then
        fail "$name: not done within $seconds s"
    elif ((status > 1)); then
        fail "$name: ended with status $status within ${megabytes} MB: $(head -c 400 <<<"$out")"
    elif ! [[ $out =~ $pattern ]]; then
        fail "$name: '$(head -c 400 <<<"$out")' does not match '$pattern'"
    else
        echo "$name: $out ($((SECONDS - start)) s)"
    fi
}

package() { # package NAME KIND: a hostile package of make_deck
    "$MAKE" "$work/$1.apkg" --hostile "$2" || fail "make_deck could not write $2"
}

# A Qt process takes about 150 MB of address space before it reads anything;
# 600 MB leaves room for what a few MB of input may fairly cost.
for kind in deep-cloze many-deletions comment-flood sound-flood quote-tags trigger; do
    package "$kind" "$kind"
done
bounded "cloze 100,000 deep" 20 600 '^types=1 notes=1 pairs=9 ' "$work/deep-cloze.apkg"
bounded "100,000 deletions" 20 600 'pairs=12 .*capped=1$' "$work/many-deletions.apkg"
bounded "2 MB of '<!--'" 20 600 '^types=1 notes=2 pairs=2 ' "$work/comment-flood.apkg"
bounded "2 MB of '[sound:'" 20 600 '^types=1 notes=2 pairs=2 ' "$work/sound-flood.apkg"
bounded "tags with a quoted '>'" 20 600 '^types=1 notes=2 pairs=2 ' "$work/quote-tags.apkg"
bounded "trigger" 20 600 '^types=1 notes=1 pairs=1 ' "$work/trigger.apkg"

# Views and virtual tables are never queried, however they would run.
for kind in recursive-view huge-view virtual-notes; do
    package "$kind" "$kind"
    bounded "notes: $kind" 20 600 'is not a plain table' "$work/$kind.apkg"
done

# A plain collection of many notes: its queries end when their time is up,
# and when the reader is told to stop.
"$MAKE" "$work/large.apkg" --generation newest --notes 200000 || fail "make_deck could not write large.apkg"
bounded "queries out of time" 20 1200 'took more than' "$work/large.apkg" --query-ms 1
bounded "told to stop" 20 1200 'cancelled' "$work/large.apkg" --stop-after-ms 0

# A FIFO is refused at once, never waited on (open() would block until a
# writer comes; one that writes for ever would fill the memory).
mkfifo "$work/pipe.csv"
bounded "FIFO" 10 600 'not a regular file' "$work/pipe.csv"

# Text files: a quote never closed at the start takes the whole file as one
# field; text beyond 64 MiB is refused with its size said.
{ printf '"'; yes 'front,back' | head -c $((60 * 1024 * 1024)); } >"$work/quote.csv"
bounded "60 MB CSV, quote never closed" 60 1200 'only one column' "$work/quote.csv"
{ printf '"'; yes 'front,back' | head -c $((100 * 1024 * 1024)); } >"$work/quote100.csv"
bounded "100 MB CSV" 30 600 'larger than 64 MiB' "$work/quote100.csv"
# The shape that costs the most memory for its size: two one-letter fields a row.
yes 'a,b' | head -c $((60 * 1024 * 1024)) >"$work/tiny-fields.csv"
bounded "60 MB CSV of one-letter fields" 120 1600 '^types=1 notes=15728640 ' "$work/tiny-fields.csv"
# A text export naming 100,000 note types.
{
    printf '#separator:tab\n#notetype column:1\n'
    for ((t = 0; t < 100000; t++)); do printf 'Type %d\tfront\tback\n' "$t"; done
} >"$work/types.txt"
bounded "100,000 note types" 30 1000 '^types=100000 notes=100000 pairs=100000 ' "$work/types.txt"

if ((failures > 0)); then
    echo "deck_bounds: $failures failed" >&2
    exit 1
fi
echo "deck_bounds: passed"
