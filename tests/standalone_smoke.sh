#!/usr/bin/env bash
# The standalone app for real, under a virtual display (run this inside
# xvfb-run, with an X server that does not reset): with a JACK server on its
# dummy backend it opens its audio through JACK, connects and processes for a
# few seconds while a metronome's clicks reach its input, and its JACK MIDI
# port, connected to a MIDI monitor, sends a drum note for them; a screenshot of
# the window is kept; asked to close as a window manager would, it quits with
# status 0 and leaves its settings file (audio set-up and plug-in state).
set -u
app=$1
close_window=$2
screenshot=$3

work=$(mktemp -d)
export HOME="$work"
jack_pid=""
app_pid=""
monitor_pid=""
metro_pid=""
cleanup() {
    [ -n "$metro_pid" ] && kill "$metro_pid" 2>/dev/null
    [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null
    [ -n "$monitor_pid" ] && kill "$monitor_pid" 2>/dev/null
    [ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null
    # A JACK client or server that does not end when asked is made to.
    for _ in $(seq 50); do [ -z "$(jobs -pr)" ] && break; sleep 0.1; done
    jobs -pr | xargs -r kill -9 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "standalone: $*" >&2; exit 1; }

# A JACK server with no sound card. Another suite running on the same machine
# waits its turn: the default server is one a machine, and servers under
# names of their own leave their registry entries behind until JACK refuses
# to start any more.
exec 9>"${TMPDIR:-/tmp}/voxtram-standalone-smoke.lock"
flock -w 120 9 || fail "another standalone smoke test held the JACK server for two minutes"
jackd --no-realtime -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jack_pid=$!
for _ in $(seq 50); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
jack_lsp >/dev/null 2>&1 || fail "the JACK server did not start: $(cat "$work/jackd.log")"

# The app's settings: audio through JACK, its input heard.
mkdir -p "$HOME/.config"
cat >"$HOME/.config/VOXTRAM.settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="48000" audioDeviceBufferSize="256"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
XML

"$close_window" --prepare || fail "no X display"
"$app" >"$work/app.log" 2>&1 &
app_pid=$!

# Its JACK ports appear and connect to the (dummy) playback.
connected=""
for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || fail "the app ended early: $(cat "$work/app.log")"
    if jack_lsp -c 2>/dev/null | grep -A1 '^VOXTRAM:' | grep -q 'system:playback'; then connected=yes; break; fi
    sleep 0.1
done
[ -n "$connected" ] || fail "no VOXTRAM ports connected to JACK's playback: $(jack_lsp -c 2>&1 | head -20)"

# Its MIDI port (a note for every hit) exists and connects to a MIDI monitor.
jack_midi_dump >"$work/midi.log" 2>&1 &
monitor_pid=$!
for _ in $(seq 50); do jack_lsp 2>/dev/null | grep -q '^midi-monitor:input' && break; sleep 0.1; done
jack_lsp -t 2>/dev/null | grep -A1 '^VOXTRAM MIDI:out$' | grep -q 'midi' \
    || fail "no JACK MIDI port VOXTRAM MIDI:out: $(jack_lsp -t 2>&1 | head -30)"
jack_connect "VOXTRAM MIDI:out" "midi-monitor:input" || fail "could not connect the MIDI port"
jack_lsp -c 2>/dev/null | grep -A1 '^VOXTRAM MIDI:out$' | grep -q 'midi-monitor:input' \
    || fail "the MIDI port did not stay connected"

# A metronome's clicks into its input: each is a hit, and a note on channel 10.
jack_metro --bpm 240 --frequency 1500 --amplitude 0.5 --duration 40 --name metro >"$work/metro.log" 2>&1 &
metro_pid=$!
for _ in $(seq 50); do jack_lsp 2>/dev/null | grep -q '^metro:' && break; sleep 0.1; done
click=$(jack_lsp 2>/dev/null | grep '^metro:' | head -1)
for input in $(jack_lsp 2>/dev/null | grep '^VOXTRAM:in'); do
    jack_connect "$click" "$input" || fail "could not connect the metronome to $input"
done

sleep 3 # processing
kill -0 "$app_pid" 2>/dev/null || fail "the app ended while processing"
grep -Eq 'note on +\(channel +9\)' "$work/midi.log" || fail "no note-on on channel 10 reached the MIDI monitor: $(head -c 600 "$work/midi.log")"
import -window root "$screenshot" || fail "no screenshot"
[ "$(stat -c %s "$screenshot")" -gt 2000 ] || fail "an empty screenshot"

# Close it as a window manager would.
"$close_window" VOXTRAM || fail "could not ask the window to close"
status=""
for _ in $(seq 100); do
    if ! kill -0 "$app_pid" 2>/dev/null; then wait "$app_pid"; status=$?; break; fi
    sleep 0.1
done
app_pid_done=$app_pid
app_pid=""
[ -n "$status" ] || { kill -9 "$app_pid_done"; fail "the app did not quit when asked"; }
[ "$status" -eq 0 ] || fail "the app quit with status $status: $(cat "$work/app.log")"

settings="$HOME/.config/VOXTRAM.settings"
grep -q 'deviceType="JACK"' "$settings" || fail "the settings file lost its audio set-up"
grep -q 'name="filterState"' "$settings" || fail "the settings file holds no plug-in state"
echo "the standalone app ran through JACK with its MIDI port connected, quit cleanly and saved its settings (screenshot: $screenshot)"
