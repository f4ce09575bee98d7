#!/usr/bin/env bash
# Starts the standalone app under a virtual display and checks that it is
# still running after a few seconds (a crash or an early exit fails).
set -u
app=$1
seconds=${2:-6}
xvfb-run -a timeout "$seconds" "$app" >/dev/null 2>&1
status=$?

if [ "$status" -eq 124 ]; then
    echo "the standalone app ran for ${seconds}s"
    exit 0
fi

echo "the standalone app ended early with status $status"
exit 1
