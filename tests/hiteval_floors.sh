#!/usr/bin/env bash
# The hit engine on three short sessions of real beatbox, against floors set
# from its measured figures minus a margin: a guard against regressions.
# Skips (exit 77) when the recordings are not there.
set -euo pipefail
tool="$1"
folder="${VOXTRAM_BEATBOX_DIR:-$2}"

if [ ! -d "$folder" ]; then
    echo "skipped: no beatbox recordings at $folder (set VOXTRAM_BEATBOX_DIR)"
    exit 77
fi

# Measured (blocks 128 and 512 alike): onset F 0.90, class known 15.6 ms
# after the annotated start on average; untaught accuracy 0.96 (these
# sessions are among those the timbre map was trained on); after LEARN 0.86
# over all classes, Kick 0.92, Snare 0.73, Hi-hat 1.00.
"$tool" --sessions AZI,CAT,MOB_1624999767827 --blocks 128,512 --summary \
    --floor-f 0.86 --ceiling-ms 18 --floor-untaught 0.85 --floor-taught-all 0.75 --floor-taught 0.6 "$folder"
