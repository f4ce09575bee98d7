#!/usr/bin/env bash
# The standalone app keeps the performer's settings on disk as they change,
# under a virtual display (run this inside xvfb-run with a server that does not
# reset), moving its controls with the mouse and keyboard as a performer does.
#   keep    : a knob turned and a slot named and saved, then the app killed
#             (SIGKILL): started again it has both, and quits keeping them.
#   storm   : killed with SIGKILL again and again in the middle of bursts of
#             knob moves: the settings file always parses and always holds a
#             whole state.
#   damaged : a settings file that cannot be read, or whose saved state is
#             damaged, starts the app with defaults and a message, and the old
#             file is kept aside.
# Usage: standalone_settings.sh MODE APP CLOSE_WINDOW PROBE
set -u
mode=$1
app=$2
close_window=$3
probe=$4

work=$(mktemp -d)
export HOME="$work"
settings="$HOME/.config/VOXTRAM.settings"
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "standalone settings ($mode): $*" >&2; exit 1; }

command -v xdotool >/dev/null || fail "xdotool is not installed"
"$close_window" --prepare || fail "no X display"
mkdir -p "$HOME/.config"

# The editor's own pixels (its default size, 1080 x 732) in the window: JUCE's
# window puts it at the bottom, inside a 4-pixel border.
editor_x=0
editor_y=0
start_app() {
    "$app" >>"$work/app.log" 2>&1 &
    app_pid=$!
    local window=""
    for _ in $(seq 100); do
        kill -0 "$app_pid" 2>/dev/null || fail "the app ended early: $(tail -5 "$work/app.log")"
        window=$(xdotool search --name '^VOXTRAM$' 2>/dev/null | head -1)
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || fail "no VOXTRAM window"
    sleep 0.5 # laid out and painted
    eval "$(xdotool getwindowgeometry --shell "$window")"
    editor_x=$((X + 4))
    editor_y=$((Y + HEIGHT - 4 - 732))
}

kill_app() {
    kill -9 "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
    app_pid=""
}

close_app() {
    "$close_window" VOXTRAM || fail "could not ask the window to close"
    local status=""
    for _ in $(seq 100); do
        if ! kill -0 "$app_pid" 2>/dev/null; then wait "$app_pid"; status=$?; break; fi
        sleep 0.1
    done
    [ -n "$status" ] || fail "the app did not quit when asked"
    [ "$status" -eq 0 ] || fail "the app quit with status $status"
    app_pid=""
}

click() { xdotool mousemove $((editor_x + $1)) $((editor_y + $2)) click 1; sleep 0.3; }

# Drags the GATE knob of the simple view up (or down) by some pixels.
turn_gate() {
    local x=$((editor_x + 331)) y=$((editor_y + 350)) step
    xdotool mousemove "$x" "$y" mousedown 1
    for step in $(seq 1 "$2"); do
        xdotool mousemove "$x" $((y - $1 * step * 4))
    done
    xdotool mouseup 1
}

value() { "$probe" "$settings" | awk -v k="$1" '$1 == k { print $2 }'; }
slot1() { "$probe" "$settings" | awk '$1 == "slot" && $2 == 1 { $1 = $2 = ""; print substr($0, 3) }'; }

case "$mode" in
keep)
    start_app
    turn_gate 1 25
    moved_at=$(date +%s.%N)
    # Within a second or two of the knob coming to rest, the file has it.
    gate=""
    for _ in $(seq 50); do
        [ -f "$settings" ] && gate=$(value gate)
        [ -n "$gate" ] && [ "$gate" != "0.04" ] && break
        sleep 0.1
    done
    [ -n "$gate" ] && [ "$gate" != "0.04" ] || fail "the turned GATE never reached the settings file (reads '$gate')"
    echo "GATE $gate in the settings file $(awk -v a="$moved_at" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }') s after the knob stopped"

    # A named slot, through the OUTPUT page: name, RENAME, SAVE.
    click 97 27   # SHOW ADVANCED
    click 436 27  # OUTPUT
    click 555 148 # the name field
    xdotool key ctrl+a
    xdotool type --delay 20 "Evening set"
    click 713 148 # RENAME
    click 600 115 # SAVE
    sleep 2.5
    kill_app

    [ "$(slot1)" = "filled Evening set" ] || fail "the killed app's file has slot 1 as '$(slot1)'"
    [ "$(value gate)" = "$gate" ] || fail "the killed app's file has GATE $(value gate), not $gate"

    # Started again it has them: a normal quit writes what it holds.
    start_app
    close_app
    [ "$(value gate)" = "$gate" ] || fail "started again, GATE is $(value gate), not $gate"
    [ "$(slot1)" = "filled Evening set" ] || fail "started again, slot 1 is '$(slot1)'"
    echo "GATE $gate and slot 1 \"Evening set\" survived SIGKILL"
    ;;

storm)
    rounds=24
    saved_rounds=0
    changed_rounds=0
    last_sum=""
    for round in $(seq "$rounds"); do
        start_app
        # Bursts of knob moves, up and down, with pauses about as long as it
        # takes a change to settle, and the kill at a random moment.
        bursts=$((1 + RANDOM % 3))
        for _ in $(seq "$bursts"); do
            turn_gate 1 $((3 + RANDOM % 12))
            turn_gate -1 $((3 + RANDOM % 12))
            sleep "0.$((RANDOM % 10))$((RANDOM % 10))"
            sleep "$((RANDOM % 2))"
        done
        kill_app

        # The first save comes a second after the values settle, so the first
        # rounds may be killed before there is any file; once there is one,
        # every round must leave one.
        if [ ! -f "$settings" ]; then
            [ "$saved_rounds" -eq 0 ] || fail "round $round: the settings file is gone"
            [ "$round" -lt 6 ] || fail "round $round: still no settings file"
            continue
        fi
        out=$("$probe" "$settings") || fail "round $round: the file is not a whole state: $(echo "$out" | head -3)"
        echo "$out" | grep -q '^parameters 87/87$' || fail "round $round: $(echo "$out" | head -2)"
        saved_rounds=$((saved_rounds + 1))
        sum=$(md5sum <"$settings")
        [ "$sum" != "$last_sum" ] && changed_rounds=$((changed_rounds + 1))
        last_sum=$sum
        ls "$HOME/.config" | grep -q '_temp' && echo "round $round: a save was cut short (its temporary file is left)"
    done
    [ "$saved_rounds" -ge $((rounds - 5)) ] || fail "only $saved_rounds rounds left a file"
    echo "$rounds kills in the middle of knob bursts ($changed_rounds of them after the file changed):" \
        "the settings file always parsed and held a whole state"
    ;;

damaged)
    good_state=$(printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="filterState" val="VGhpcyBpcyBub3QgYSBzdGF0ZQ=="/>\n</PROPERTIES>\n')
    cases=(
        "unreadable|<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"filterState\" val=\"VkMyIW"
        "damaged state|$good_state"
        "not XML at all|$(head -c 3000 /dev/urandom | base64)"
    )
    for entry in "${cases[@]}"; do
        name=${entry%%|*}
        printf '%s' "${entry#*|}" >"$settings"
        cp "$settings" "$work/original"
        : >"$work/app.log"

        start_app
        sleep 1
        kill -0 "$app_pid" 2>/dev/null || fail "$name: the app did not survive its settings"
        grep -q "started with defaults" "$work/app.log" || fail "$name: no message: $(tail -3 "$work/app.log")"
        cmp -s "$work/original" "$settings.damaged" || fail "$name: the damaged file was not kept aside"
        close_app
        out=$("$probe" "$settings") || fail "$name: the app left no whole state: $(echo "$out" | head -3)"
        [ "$(value gate)" = "0.04" ] || fail "$name: GATE is $(value gate), not the default"
        echo "$name: started with defaults, said so ($(grep -o 'The saved.*' "$work/app.log" | head -1))"
        rm -f "$settings.damaged"
    done
    ;;

*)
    fail "unknown mode"
    ;;
esac
