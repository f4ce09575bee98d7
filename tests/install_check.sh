#!/usr/bin/env bash
# `cmake --install` into a fresh prefix puts each artefact where a Linux
# packager expects it, and what it installs works from there.
set -euo pipefail
build=$1
uri=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

expect() { test -e "$prefix/$1" || { echo "missing: $1" >&2; exit 1; }; }
expect bin/voxtram
expect bin/voxtram-render
expect lib/lv2/VOXTRAM.lv2/manifest.ttl
expect lib/lv2/VOXTRAM.lv2/dsp.ttl
expect lib/lv2/VOXTRAM.lv2/VOXTRAM.so
expect lib/vst3/VOXTRAM.vst3/Contents/x86_64-linux/VOXTRAM.so
expect lib/vst3/VOXTRAM.vst3/Contents/Resources/VOXTRAM-framework.so
expect share/applications/voxtram.desktop
expect share/icons/hicolor/scalable/apps/voxtram.svg
expect share/man/man1/voxtram-render.1

test -x "$prefix/bin/voxtram" && test -x "$prefix/bin/voxtram-render"
"$prefix/bin/voxtram-render" --version | grep -q '^voxtram-render '

# The desktop entry is valid and starts the installed app by name.
desktop-file-validate "$prefix/share/applications/voxtram.desktop"
grep -q '^Exec=voxtram$' "$prefix/share/applications/voxtram.desktop"

# The man page formats without complaint.
test -z "$(groff -man -ww -z "$prefix/share/man/man1/voxtram-render.1" 2>&1)"

# An LV2 host finds the installed bundle.
# (Read whole: grep -q stopping early would fail lv2info with SIGPIPE.)
info=$(LV2_PATH="$prefix/lib/lv2" lv2info "$uri")
grep -q 'Name: *VOXTRAM' <<<"$info"

echo "installed tree ok"
