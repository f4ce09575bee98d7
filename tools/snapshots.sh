#!/usr/bin/env bash
# Renders the editor with the snapshot tool (no display needed): the README's
# two pictures into docs/images/, and every view for review into
# build/snapshots/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/bootstrap.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target voxtram-snapshot
mkdir -p docs/images build/snapshots

shot() { build/tools/snapshot/voxtram-snapshot "$@" >/dev/null; }
shot --view simple --out docs/images/editor-simple.png
shot --view advanced --out docs/images/editor-advanced.png

out=build/snapshots
shot --view simple --out "$out/simple.png"
shot --view advanced --out "$out/advanced.png"
for page in engine output eq reverb control; do
    shot --view advanced --page "$page" --out "$out/page-$page.png"
done
shot --overlay guide --out "$out/guide.png"
shot --overlay changelog --out "$out/changelog.png"
shot --panel listening --out "$out/calibrating.png"
shot --view advanced --panel calibrated --out "$out/calibrated.png"
shot --panel waiting --out "$out/waiting.png"
shot --view advanced --page control --panel waiting --out "$out/waiting-control.png"
shot --view advanced --size 1680x1140 --out "$out/advanced-largest.png"
shot --view simple --size 1680x620 --out "$out/simple-wide.png"
echo "snapshots in docs/images/ and $out/"
