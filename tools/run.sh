#!/usr/bin/env bash
# Sets up everything, builds VOXTRAM and opens the standalone app.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/bootstrap.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build build -j "$(nproc)" --target VOXTRAM_Standalone

app=build/VOXTRAM_artefacts/Release/Standalone/VOXTRAM

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "VOXTRAM's standalone app needs a display, and this session has none (DISPLAY is not set)." >&2
    echo "Run this command from a desktop session, or start one, e.g.: xvfb-run -a bash tools/run.sh" >&2
    echo "The app is built at $app" >&2
    exit 2
fi

exec "$app" "$@"
