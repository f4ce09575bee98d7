#!/usr/bin/env bash
# The voxtram-render program itself: it answers --version, renders the demo,
# refuses to overwrite what it rendered without --force, leaves nothing behind
# when interrupted, and writes nothing when the disk fills, however late.
set -euo pipefail
render=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

"$render" --version | grep -q '^voxtram-render '
"$render" --demo --preset factory "$out/demo.wav" | tee "$out/summary.txt"
grep -q 'realtime factor' "$out/summary.txt"
test -s "$out/demo.wav"

set +e
"$render" --demo "$out/demo.wav" 2>/dev/null
code=$?
set -e
test "$code" -eq 4

# A reader gone before the summary (the pipe closed) costs the summary only:
# the run ends well and its file is in place.
set +e
"$render" --demo "$out/piped.wav" | exec 0<&-
codes=("${PIPESTATUS[@]}")
set -e
test "${codes[0]}" -eq 0 || { echo "a closed pipe ended the run with ${codes[0]}" >&2; exit 1; }
test -s "$out/piped.wav"

# A plain 16-bit stereo WAV of noise, FRAMES long at 48 kHz.
noise_wav() {
    local frames=$1 bytes=$(($1 * 4))
    le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }
    {
        printf 'RIFF'; printf "$(le32 $((bytes + 36)))"; printf 'WAVEfmt '
        printf "$(le32 16)\\x01\\x00\\x02\\x00$(le32 48000)$(le32 192000)\\x04\\x00\\x10\\x00"
        printf 'data'; printf "$(le32 "$bytes")"
        head -c "$bytes" /dev/urandom
    } >"$2"
}

# Interrupted (SIGTERM, SIGINT, SIGHUP) half way: no hidden part file stays.
noise_wav $((48000 * 600)) "$out/long.wav"
for signal in TERM INT HUP; do
    "$render" --quiet "$out/long.wav" "$out/cut.wav" &
    pid=$!
    sleep 1
    kill -s "$signal" "$pid"
    set +e
    wait "$pid" 2>/dev/null
    code=$?
    set -e
    test "$code" -ne 0 || { echo "the render was not interrupted by SIG$signal" >&2; exit 1; }
    if ls -A "$out" | grep -q 'voxtram-tmp'; then
        echo "SIG$signal left $(ls -A "$out" | grep voxtram-tmp)" >&2
        exit 1
    fi
    test ! -e "$out/cut.wav"
done
rm -f "$out/long.wav"

# A disk that fills while the file is finished (its last bytes and its
# header go out when it is closed): exit 1, nothing in place, nothing left.
noise_wav $((48000 * 3)) "$out/short.wav"
"$render" --quiet "$out/short.wav" "$out/full-size.wav"
size=$(stat -c %s "$out/full-size.wav")
limit=$(((size - 1) / 1024)) # in KiB: the file's last bytes do not fit
set +e
(trap '' XFSZ; ulimit -f "$limit"; exec "$render" --quiet "$out/short.wav" "$out/filled.wav") 2>"$out/filled.err"
code=$?
set -e
test "$code" -eq 1 || { echo "a full disk ended with $code: $(cat "$out/filled.err")" >&2; exit 1; }
test ! -e "$out/filled.wav" || { echo "a truncated file was put in place" >&2; exit 1; }
if ls -A "$out" | grep -q 'voxtram-tmp'; then echo "a full disk left a part file" >&2; exit 1; fi
echo "voxtram-render ok"
