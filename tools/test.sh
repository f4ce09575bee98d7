#!/usr/bin/env bash
# Sets up everything and runs the whole test suite:
#  0. every C++ file formatted as .clang-format says (tools/check_format.sh);
#  1. the tests, the thread soak and short runs of both fuzzers in a clang
#     build checked by AddressSanitizer and UBSan (build-sanitize/);
#  2. the thread soak and the renderer's threads in a clang build checked by
#     ThreadSanitizer (build-tsan/);
#  3. the release build of every artefact and the tests against it (build/),
#     the short endurance run among them.
# VOXTRAM_FUZZ_SECONDS sets each fuzzer's time (60 under CI, 15 otherwise),
# VOXTRAM_SOAK_SECONDS the ThreadSanitizer soak's (10 under CI, 60 otherwise).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/bootstrap.sh

echo "== Format: every C++ file as .clang-format says"
bash tools/check_format.sh

jobs=$(nproc)
# ccache (installed above) makes a second build of unchanged code quick.
launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fuzz_seconds=${VOXTRAM_FUZZ_SECONDS:-$([ "${CI:-}" = "true" ] && echo 60 || echo 15)}
soak_seconds=${VOXTRAM_SOAK_SECONDS:-$([ "${CI:-}" = "true" ] && echo 10 || echo 60)}

echo "== Sanitizer build: tests under ASan/UBSan, fuzzing ${fuzz_seconds}s"
CC=clang CXX=clang++ cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVOXTRAM_FUZZ=ON -DVOXTRAM_FUZZ_SECONDS="$fuzz_seconds" "${launcher[@]}" >/dev/null
cmake --build build-sanitize -j "$jobs" --target voxtram_engine_tests voxtram_tests voxtram_state_fuzzer voxtram_processor_fuzzer \
    voxtram_thread_soak voxtram_render_thread_tests
# Undefined behaviour stops a test, but for what tests/ubsan.supp names (not ours).
ubsan_options="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/tests/ubsan.supp"
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS="$ubsan_options" ctest --output-on-failure -j "$jobs")

echo "== ThreadSanitizer build: the thread soak (${soak_seconds}s) and the renderer's threads"
CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOXTRAM_TSAN=ON \
    -DVOXTRAM_BUILD_BENCHMARKS=OFF -DVOXTRAM_SOAK_SECONDS="$soak_seconds" "${launcher[@]}" >/dev/null
cmake --build build-tsan -j "$jobs" --target voxtram_thread_soak voxtram_render_thread_tests
(cd build-tsan && ctest --output-on-failure -R "ThreadSoak|RendererWriteBehind")

echo "== Release build: artefacts and tests"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
cmake --build build -j "$jobs"

echo "== The main job (tools/run.sh), without a display and under a virtual one"
env -u DISPLAY -u WAYLAND_DISPLAY bash tools/run.sh
status=0
xvfb-run -a timeout 15 bash tools/run.sh >/dev/null 2>&1 || status=$?
if [ "$status" -ne 124 ]; then
    echo "tools/run.sh under a virtual display ended with status $status instead of running the app" >&2
    exit 1
fi
echo "tools/run.sh opened the app under a virtual display"

cd build && ctest --output-on-failure -j "$jobs"
