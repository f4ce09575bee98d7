#!/usr/bin/env bash
# Renders the demo and two real takes at defaults with two builds and prints,
# for each, the third-octave comparison of the two renders:
#
#   bash tools/render_compare.sh build-old build /tmp/compare > compare.md
#
# What a change of sound did, band by band: the overall level change, and
# what moved in the balance once it is taken out.
set -euo pipefail

old="$(cd "${1:?usage: render_compare.sh OLD_BUILD NEW_BUILD OUT_DIR}" && pwd)"
new="$(cd "${2:?usage: render_compare.sh OLD_BUILD NEW_BUILD OUT_DIR}" && pwd)"
out=${3:?usage: render_compare.sh OLD_BUILD NEW_BUILD OUT_DIR}
root="$(cd "$(dirname "$0")/.." && pwd)"
fixtures="$root/tests/fixtures/beatbox"
compare="$new/tools/soundcheck/voxtram-bandcompare"
mkdir -p "$out"

render() {
    local build=$1 name=$2
    shift 2
    "$build/tools/render/voxtram-render" --force "$@" "$out/$name.wav" >"$out/$name.summary.txt" 2>&1
}

for take in demo afr-freestyle tmo-freestyle-snares; do
    if [ "$take" = demo ]; then input=(--demo); else input=("$fixtures/$take.flac"); fi
    render "$old" "$take-before" "${input[@]}"
    render "$new" "$take-after" "${input[@]}"
    "$compare" "$out/$take-before.wav" "$out/$take-after.wav" "$take at defaults, before and after"
    echo
    grep -E '^(integrated|true peak|loudness)' "$out/$take-before.summary.txt" | sed 's/^/    before: /' || true
    grep -E '^(integrated|true peak|loudness)' "$out/$take-after.summary.txt" | sed 's/^/    after:  /' || true
    echo
done
