#!/usr/bin/env bash
# The host check as a test: the built LV2 and VST3 bundles in Ardour 7
# (ardour7-lua, Debian's ardour), in a home of its own so that no Ardour
# settings or caches of the user's take part. Holds what a user must see:
# the real values and menus after insert, both presets listed and setting
# what they say, a reopened session's values, a user preset loaded back
# (no hang), the latency and the MIDI output; the hits of a take of clicks
# on a MIDI track where the renderer puts them, and an export with the
# plug-in working lined up with one with it bypassed (HOST_CHECK_EXPORT=1;
# see host_check.sh). Exit 77 when Ardour is not installed.
set -uo pipefail
lv2_dir=$(realpath "$1")        # the folder holding VOXTRAM.lv2
vst3_bundle=$(realpath "$2")
render=$(realpath "$3")          # voxtram-render
command -v ardour7-lua >/dev/null || { echo "ardour7-lua not installed: skipped"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.vst3"
ln -s "$vst3_bundle" "$home/.vst3/VOXTRAM.vst3"

HOME=$home LV2_PATH=$lv2_dir VOXTRAM_RENDER=$render bash "$here/host_check.sh" LV2 VST3 >"$home/found" 2>&1
cat "$home/found"
failed=0
for expected in \
    "LV2 after insert Output Gain: -3" "LV2 after insert Reverb Damping: 6800" "LV2 after insert Output Target: 2" \
    "LV2 after insert Venue: 1" "LV2 menus: 11" "LV2 menu Microphone: 15 entries" "LV2 menu Output Target: 5 entries" \
    "LV2 preset listed: Veduver Uzuvo (user)" "LV2 preset listed: Defaults (user)" "LV2 after preset Veduver Uzuvo Gate: 0.045" \
    "LV2 after preset Veduver Uzuvo Output Target: 1" "LV2 after preset Defaults Gate: 0.04" \
    "LV2 after reopen Output Gain: -7.5" "LV2 user preset loaded, Gate: 0.7" "LV2 latency: 62" \
    "LV2 latency with the linear-phase EQ: 190" "LV2 MIDI outputs: 1" \
    "LV2 MIDI track notes as the renderer's, each within a block: yes" \
    "VST3 after insert Gate: 0.04" "VST3 after preset Veduver Uzuvo Gate: 0.045" "VST3 after preset Defaults Gate: 0.04" \
    "VST3 after reopen Output Gain: 0.4" "VST3 user preset loaded, Gate: 0.7" "VST3 latency: 62" \
    "VST3 latency with the linear-phase EQ: 190" "VST3 MIDI outputs: 1" \
    "VST3 MIDI track notes as the renderer's, each within a block: yes" \
    ${HOST_CHECK_EXPORT:+"LV2 export's clicks off the bypassed one's: 0 samples"} \
    ${HOST_CHECK_EXPORT:+"LV2 export's clicks off the bypassed one's with the linear-phase EQ: 0 samples"} \
    ${HOST_CHECK_EXPORT:+"VST3 export's clicks off the bypassed one's: 0 samples"} \
    ${HOST_CHECK_EXPORT:+"VST3 export's clicks off the bypassed one's with the linear-phase EQ: 0 samples"}; do
    grep -qxF "$expected" "$home/found" || { echo "missing: $expected" >&2; failed=1; }
done
for format in LV2 VST3; do
    for what in "MIDI track notes" ${HOST_CHECK_EXPORT:+"export's clicks" "export's clicks with the linear-phase EQ"}; do
        grep -qx "$format $what: [1-9][0-9]*" "$home/found" || { echo "none: $format $what" >&2; failed=1; }
    done
done
grep -q "hung\|failed" "$home/found" && { echo "a phase hung or failed" >&2; failed=1; }
exit $failed
