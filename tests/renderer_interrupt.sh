#!/usr/bin/env bash
# Ctrl-C at each step of a run with every kind of output, over old files
# (--force): before the outputs are put in place every old file stays as it
# was; once they are being put in place, every one is new; never a part
# file. The run sends itself
# SIGINT at the step named in VOXTRAM_RENDER_INTERRUPT_AT.
set -uo pipefail
render="$1"
input="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
outputs=(out.wav state.xml hits.csv hits.mid labels.txt)
args=("$input" "$scratch/out.wav" --save-state "$scratch/state.xml" --hits "$scratch/hits.csv"
      --midi "$scratch/hits.mid" --labels "$scratch/labels.txt" --force --quiet)
failed=0

# What an uninterrupted run writes.
mkdir "$scratch/new"
"$render" "${args[@]}" || { echo "the uninterrupted run failed"; exit 1; }
for f in "${outputs[@]}"; do mv "$scratch/$f" "$scratch/new/$f"; done

for step in staged rendered written placing committed; do
    for f in "${outputs[@]}"; do echo "old $f" > "$scratch/$f"; done

    VOXTRAM_RENDER_INTERRUPT_AT="$step" "$render" "${args[@]}"
    code=$?
    state=old
    # A signal while the outputs are put in place acts once all of them are.
    [ "$step" = placing ] || [ "$step" = committed ] && state=new

    for f in "${outputs[@]}"; do
        if [ "$state" = old ]; then
            [ "$(cat "$scratch/$f")" = "old $f" ] || { echo "$step: $f is no longer the old file"; failed=1; }
        else
            cmp -s "$scratch/$f" "$scratch/new/$f" || { echo "$step: $f is not the new file"; failed=1; }
        fi
    done

    leftovers="$(find "$scratch" -maxdepth 1 -name '*voxtram-tmp*' | wc -l)"
    echo "interrupted at '$step': exit $code, every output $state, $leftovers part files"
    [ "$code" = 130 ] || { echo "  expected exit 130 (SIGINT)"; failed=1; }
    [ "$leftovers" = 0 ] || { echo "  part files left behind"; failed=1; }
done

# Two runs at once onto the same new outputs, without --force: one wins
# whole, the other exits 4 and places nothing.
mkdir "$scratch/race"
race=("$input" "$scratch/race/out.wav" --save-state "$scratch/race/state.xml" --hits "$scratch/race/hits.csv" --quiet)
"$render" "${race[@]}" 2>/dev/null &
first=$!
"$render" "${race[@]}" 2>/dev/null
second=$?
wait "$first"
first=$?
codes="$(printf '%s\n' "$first" "$second" | sort | tr '\n' ' ')"
echo "two runs onto the same new outputs: exits $codes"
[ "$codes" = "0 4 " ] || { echo "  expected one run to win (0) and one to be refused (4)"; failed=1; }
for f in out.wav state.xml hits.csv; do
    cmp -s "$scratch/race/$f" "$scratch/new/$f" || { echo "  race: $f is not one whole run's"; failed=1; }
done

exit "$failed"
