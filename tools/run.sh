#!/usr/bin/env bash
# Sets up everything and does VOXTRAM's main job: with a display, builds and
# opens the standalone app; without one, builds the offline renderer and
# renders the built-in demo loop through the factory preset to a file.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/bootstrap.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    cmake --build build -j "$(nproc)" --target VOXTRAM_Standalone
    exec build/VOXTRAM_artefacts/Release/Standalone/VOXTRAM "$@"
fi

cmake --build build -j "$(nproc)" --target voxtram-render
demo=build/voxtram-demo.wav
echo "No display here, so no window: rendering the demo loop through the factory preset to $demo"
build/tools/render/voxtram-render --demo --preset factory --force "$demo"
echo "Listen to $demo; for the app itself, run this from a desktop session (or: xvfb-run -a bash tools/run.sh)."
