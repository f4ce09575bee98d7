#!/usr/bin/env bash
# Writes every output the renderer, the hit evaluation and the editor's
# snapshots make for a fixed set of runs into OUT_DIR, with SHA256SUMS beside
# them, so that two builds can be compared byte for byte:
#
#   bash tools/identity_check.sh build-old /tmp/old
#   bash tools/identity_check.sh build     /tmp/new
#   diff /tmp/old/SHA256SUMS /tmp/new/SHA256SUMS && echo identical
#
# The runs: the demo at blocks 32 and 512 with every output; teaching from
# single-sound takes (--learn) and from a label track (--learn-labels); five
# set-ups over two real takes; the hit evaluation's tables on the share of
# recordings (when present); every view of the editor. Wall-clock figures (the
# realtime factor) are the one thing left out of the printed summaries.
set -euo pipefail

build="$(cd "${1:?usage: identity_check.sh BUILD_DIR OUT_DIR [SHARE_DIR]}" && pwd)"
out=${2:?usage: identity_check.sh BUILD_DIR OUT_DIR [SHARE_DIR]}
mkdir -p "$out" && out="$(cd "$out" && pwd)"
root="$(cd "$(dirname "$0")/.." && pwd)"
share=${3:-$root/../shared/beatbox}
render="$build/tools/render/voxtram-render"
hiteval="$build/tools/hiteval/voxtram-hiteval"
snapshot="$build/tools/snapshot/voxtram-snapshot"
fixtures="$root/tests/fixtures/beatbox"

rm -rf "$out"
mkdir -p "$out/in"
cd "$out"
# The inputs copied in, so that the summaries name the same paths wherever
# the tree and the build are.
cp "$fixtures"/*.flac in/
fixtures=in

# A run's summary without its wall-clock line.
run() {
    local name=$1
    shift
    "$render" --force "$@" 2>&1 | grep -v '^realtime factor' >"$name.summary.txt"
}

for block in 32 512; do
    run "demo-$block" --demo --block "$block" --hits "demo-$block.csv" --midi "demo-$block.mid" \
        --labels "demo-$block.txt" --save-state "demo-$block.state" "demo-$block.wav"
done
run demo-factory --demo --preset factory --bits 16 --normalize "demo-factory.wav"

run learn --learn kick="$fixtures/afr-kick-take.flac" --learn snare="$fixtures/afr-snare-take.flac" \
    --learn hihat="$fixtures/afr-hihat-take.flac" --save-state learn.state --midi learn.mid --hits learn.csv \
    "$fixtures/afr-freestyle.flac" learn.wav
run learn-labels-track --labels learn-labels-track.txt "$fixtures/tmo-freestyle-snares.flac"
run learn-labels --learn-labels "$fixtures/tmo-freestyle-snares.flac=learn-labels-track.txt" \
    --save-state learn-labels.state --hits learn-labels.csv "$fixtures/afr-freestyle.flac" learn-labels.wav

heaviest=(--set mixmode=2 --set cupped=on --set fbfreq1=6 --set fbfreq2=10 --set fbfreq3=15 --set live=1
    --set flavour=1 --set speaker=1 --set gate=0.5 --set autogain=on --set adaptivehit=on
    --set transientattack=0.9 --set beast=1 --set sub=1 --set air=1 --set width=1 --set dynpct=0.3)
setup() {
    case $1 in
        defaults) ;;
        factory) echo --preset factory ;;
        heaviest) echo "${heaviest[@]}" --set lineareq=on --set eqlow=6 ;;
        voice) echo --set voicemode=on --set width=0.8 --set wildcardmode=on --set eqhigh=9 --calibrate ;;
        analyze) echo --set mic=3 --set venue=0 --set outputtarget=4 --analyze --block 7 --bits 32 ;;
    esac
}
takes=("$fixtures/afr-freestyle.flac" "$fixtures/tmo-freestyle-snares.flac")
for s in defaults factory heaviest voice analyze; do
    for i in 0 1; do
        # shellcheck disable=SC2046
        run "take$i-$s" $(setup "$s") --save-state "take$i-$s.state" --hits "take$i-$s.csv" "${takes[$i]}" "take$i-$s.wav"
    done
done

if [ -d "$share" ]; then
    "$hiteval" --split held-out --blocks 64,512 --rolls 45,60 --confusion "$share" >hiteval-held-out.txt 2>&1
else
    echo "no share of recordings at $share: the hit evaluation is left out" >&2
fi

shot() { "$snapshot" "$@" >/dev/null; }
shot --view simple --out simple.png
shot --view advanced --out advanced.png
for page in engine output eq reverb control; do
    shot --view advanced --page "$page" --out "page-$page.png"
done
shot --overlay guide --out guide.png
shot --overlay changelog --out changelog.png
shot --panel listening --out calibrating.png
shot --view advanced --panel calibrated --out calibrated.png
shot --panel waiting --out waiting.png
shot --view advanced --size 1680x1140 --out advanced-largest.png
shot --view simple --hits --out hits.png

sha256sum -- *.* | grep -v ' SHA256SUMS$' >SHA256SUMS
echo "$(wc -l <SHA256SUMS) outputs in $out/SHA256SUMS"
