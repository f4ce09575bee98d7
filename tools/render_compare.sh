#!/usr/bin/env bash
# Renders the demo and two real takes with two builds, at defaults and with
# the dynamics off, and prints for each the third-octave comparison of the
# two renders:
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

# At defaults, and with the dynamics off: without the band split's change,
# what is left is the rest of the work (aliases, smoothing).
for setup in defaults dynamics-off; do
    settings=()
    [ "$setup" = dynamics-off ] && settings=(--set dynamicson=off)
    for take in demo afr-freestyle tmo-freestyle-snares; do
        if [ "$take" = demo ]; then input=(--demo); else input=("$fixtures/$take.flac"); fi
        render "$old" "$take-$setup-before" "${settings[@]}" "${input[@]}"
        render "$new" "$take-$setup-after" "${settings[@]}" "${input[@]}"
        "$compare" "$out/$take-$setup-before.wav" "$out/$take-$setup-after.wav" "$take, $setup, before and after"
        echo
        for when in before after; do
            grep -E '^(integrated|true peak|loudness)' "$out/$take-$setup-$when.summary.txt" | sed "s/^/    $when: /" || true
        done
        echo
    done
done
