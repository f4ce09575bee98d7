#!/usr/bin/env bash
# The plug-in in Ardour itself (headless, through ardour7-lua): for each
# format given (LV2, VST3), a session made, the plug-in inserted, its
# controls, menus, presets and a user preset, the session saved and opened
# again; then a session of clicks recorded on the dummy engine, the hits a
# MIDI track records set against VOXTRAM_RENDER's (the renderer), and the
# session exported with the plug-in working and bypassed (with
# HOST_CHECK_EXPORT=1 only: with the linear-phase EQ the clicks of both
# builds start 2 samples from the bypassed one's). Prints one
# finding a line; a run that hangs is killed and says so.
# LV2_PATH and ~/.vst3 must lead to the bundles; the VST3 bundle is scanned
# again first (Ardour reads VST3 plug-ins from its scanner's cache; a bundle
# with the same plug-in seen elsewhere since, an installed package's, can
# stand in its way in Ardour's scan log: ardour_check.sh runs it all in a
# home of its own).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# The ringing filter that makes the dummy engine's clicks hits, where
# Ardour looks for Lua processors.
mkdir -p ~/.config/ardour7/scripts
cp "$here/burst.lua" ~/.config/ardour7/scripts/hostcheck_burst.lua

case " $* " in
    *" VST3 "*) LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q -f ~/.vst3/VOXTRAM.vst3 ;;
esac

for format in "$@"; do
    for phase in insert reopen userpreset hits ${HOST_CHECK_EXPORT:+export}; do
        script="$work/$format-$phase.lua"
        {
            echo "HOST_CHECK_FORMAT = '$format'"
            echo "HOST_CHECK_DIR = '$work/$format-session'"
            echo "HOST_CHECK_PHASE = '$phase'"
            echo "HOST_CHECK_RENDER = '${VOXTRAM_RENDER:-voxtram-render}'"
            cat "$here/host_check.lua"
        } >"$script"
        timeout 90 ardour7-lua "$script" >"$work/out" 2>&1
        rc=$?
        grep '^check ' "$work/out" | sed 's/^check //'
        if [ $rc -eq 124 ]; then
            echo "$format $phase: hung (killed after 90 s)"
            status=1
            break
        elif [ $rc -ne 0 ] || grep -q '^Error' "$work/out"; then
            echo "$format $phase: failed ($rc)"; grep -i 'error' "$work/out" | head -5
            status=1
            break
        fi
    done
done
exit $status
