#!/usr/bin/env bash
# Real beatbox pushed into the limiter (input gain 0, +12 and +18 dB, the
# limiter on at 100 % with its -1 dB ceiling): the written file's true peak,
# as the renderer's BS.1770 meter reads it, stays at the ceiling.
# Skips (exit 77) when the recordings are not there.
set -euo pipefail
render="$1"
folder="${VOXTRAM_BEATBOX_DIR:-$2}"

if [ ! -d "$folder" ]; then
    echo "skipped: no beatbox recordings at $folder (set VOXTRAM_BEATBOX_DIR)"
    exit 77
fi

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failed=0

for take in BEA/BeaI2.flac CAV/CavI2.flac JOL/JOlI2.flac GCG/Freestyle_GCG.flac; do
    [ -f "$folder/$take" ] || continue

    for gain in 0 12 18; do
        summary="$("$render" "$folder/$take" "$scratch/out.wav" --force --bits 24 --set "inputgain=${gain}dB" 2>&1)"
        peak="$(grep -o -E 'true peak [-0-9.inf]+ dBTP' <<<"$summary" | awk '{print $3}')"
        echo "$take at +$gain dB: true peak $peak dBTP"

        if ! awk -v p="$peak" 'BEGIN { exit !(p <= -0.95) }'; then
            echo "  past the -1 dB ceiling"
            failed=1
        fi
    done
done

exit "$failed"
