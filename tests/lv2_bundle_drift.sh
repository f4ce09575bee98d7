#!/usr/bin/env bash
# The built LV2 bundle's descriptions are what the bundle tool writes from
# the parameter table now (none left from an older table), and the tool
# leaves descriptions that already say so as they are.
set -euo pipefail
tool=$1
bundle=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

binary=$(sed -n 's/.*lv2:binary <\([^>]*\)>.*/\1/p' "$bundle"/manifest.ttl | head -1)
[ -n "$binary" ] && [ -f "$bundle/$binary" ] || { echo "the manifest names no binary the bundle holds" >&2; exit 1; }
"$tool" "$work" "$binary"
for f in dsp.ttl manifest.ttl; do
    cmp -s "$bundle/$f" "$work/$f" || { echo "the built $f is not what the table says now" >&2; exit 1; }
done
before=$(stat -c %Y "$work"/dsp.ttl)
sleep 1
"$tool" "$work" "$binary"
[ "$(stat -c %Y "$work"/dsp.ttl)" = "$before" ] || { echo "a description that said the same was written again" >&2; exit 1; }
echo "the built bundle says what the table says ($(grep -c 'lv2:symbol' "$bundle"/dsp.ttl) ports)"
