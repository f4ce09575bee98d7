#!/usr/bin/env bash
# The voxtram-render program itself: it answers --version, renders the demo,
# and refuses to overwrite what it rendered without --force.
set -euo pipefail
render=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

"$render" --version | grep -q '^voxtram-render '
"$render" --demo --preset factory "$out/demo.wav" | tee "$out/summary.txt"
grep -q 'realtime factor' "$out/summary.txt"
test -s "$out/demo.wav"

set +e
"$render" --demo "$out/demo.wav" 2>/dev/null
code=$?
set -e
test "$code" -eq 4
echo "voxtram-render ok"
