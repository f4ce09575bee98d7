#!/usr/bin/env bash
# The build's finishing of the LV2 bundle refuses a description that no
# longer agrees with the parameter table (a choice renamed here), and leaves
# a description that agrees as it is (running it twice changes nothing).
set -euo pipefail
tool=$1
bundle=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp "$bundle"/dsp.ttl "$bundle"/manifest.ttl "$work"/
"$tool" "$work"
cmp -s "$bundle"/dsp.ttl "$work"/dsp.ttl || { echo "a finished description changed when finished again" >&2; exit 1; }
cmp -s "$bundle"/manifest.ttl "$work"/manifest.ttl || { echo "a finished manifest changed when finished again" >&2; exit 1; }

sed -i 's/"Small Beast"/"Medium Beast"/' "$work"/dsp.ttl
if "$tool" "$work" 2>"$work"/said; then
    echo "a choice whose label drifted from the table was let through" >&2
    exit 1
fi
grep -q 'mixmode: scale point 1 reads "Medium Beast" where the table has "Small Beast"' "$work"/said \
    || { echo "the refusal does not name the drift:" >&2; cat "$work"/said >&2; exit 1; }
echo "a drifted choice is refused: $(head -1 "$work"/said)"
