#!/usr/bin/env bash
# Leave one performer out, in a quick form: two performers' folds (one with
# two sessions, one with three) trained without them and their hits named
# with them, and a fold map that was trained on the performer refused.
# Skips (exit 77) without the recordings, Debian's python3 or its
# python3-sklearn.
set -euo pipefail
tool="$1"
folder="${VOXTRAM_BEATBOX_DIR:-$2}"
work="$3"
root="$(cd "$(dirname "$0")/.." && pwd)"

if [ ! -d "$folder" ]; then
    echo "skipped: no beatbox recordings at $folder (set VOXTRAM_BEATBOX_DIR)"
    exit 77
fi

sessions=AFR,AFR_1625001619666,MOB_1616751225808,MOB_1624992420264,MOB_1624999767827

# The committed map was trained on both performers: as their fold it is refused.
refused="$work/refused"
rm -rf "$refused" && mkdir -p "$refused"
cp "$root/engine/hits/HitModelWeights.cpp" "$refused/AFR.cpp"
cp "$root/engine/hits/HitModelWeights.cpp" "$refused/MOB.cpp"
if "$tool" --folds "$refused" --sessions "$sessions" --blocks 128 "$folder" >"$work/refused.txt" 2>&1; then
    echo "a fold map trained on the performer was used"
    exit 1
fi
grep -q "may not name AFR's hits: it was trained on AFR" "$work/refused.txt"

if [ ! -x /usr/bin/python3 ] || ! /usr/bin/python3 -c "import sklearn" 2>/dev/null; then
    echo "skipped: no Debian python3 with python3-sklearn to train the folds"
    exit 77
fi

/usr/bin/python3 "$root/tools/hitmodel/train.py" --folds "$work/folds" --performers AFR,MOB --hiteval "$tool" --beatbox "$folder"
grep -q "that performer's sessions were left out:" "$work/folds/AFR.cpp"
"$tool" --folds "$work/folds" --sessions "$sessions" --blocks 128 "$folder" | tee "$work/lopo.txt"

# Every figure is there, for both performers, with the held-out split beside.
grep -q "leave one performer out: each performer named with the map trained without their sessions: 2 performers, 5 sessions" "$work/lopo.txt"
for figure in "untaught" "after LEARN" "taught from playing" "reference, from takes" "reference, from playing"; do
    [ "$(grep -c "^$figure " "$work/lopo.txt")" -eq 2 ] || { echo "no row for $figure in both tables"; exit 1; }
done
grep -q "the held-out split, named with the committed map" "$work/lopo.txt"
