#!/usr/bin/env bash
# The learned timbre map's committed table is what tools/hitmodel/train.py
# makes from the beatbox recordings and this build's hit detector. Skips
# (exit 77) without Debian's python3, its python3-sklearn, or the recordings.
set -euo pipefail
hiteval="$1"
folder="${VOXTRAM_BEATBOX_DIR:-$2}"

if [ ! -x /usr/bin/python3 ]; then
    echo "skipped: no /usr/bin/python3 here (the training script's Debian Python)"
    exit 77
fi

exec /usr/bin/python3 "$(dirname "$0")/../tools/hitmodel/train.py" --check --hiteval "$hiteval" --beatbox "$folder"
