#!/usr/bin/env bash
# The hit evaluation's main figure, leave one performer out over every
# session of the share: trains the map once a performer without their
# sessions (tools/hitmodel/train.py --folds, kept in FOLDS while the
# material and the script stay the same), then names each performer's hits
# with their own fold's map, and the held-out split with the committed map.
#
#   bash tools/hiteval/lopo.sh [BUILD_DIR [SHARE_DIR [FOLDS_DIR]]] [-- voxtram-hiteval options]
#
# Defaults: build, ../shared/beatbox, BUILD_DIR/hiteval-folds; blocks 128 and
# 512. Five folds are trained at once, niced.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
share="${2:-${VOXTRAM_BEATBOX_DIR:-$root/../shared/beatbox}}"
folds="${3:-$build/hiteval-folds}"
shift $(($# < 3 ? $# : 3))
[ "${1:-}" = "--" ] && shift
hiteval="$build/tools/hiteval/voxtram-hiteval"
options=("$@")
[ ${#options[@]} -eq 0 ] && options=(--blocks 128,512)

nice -n 10 /usr/bin/python3 "$root/tools/hitmodel/train.py" --folds "$folds" --jobs 5 --hiteval "$hiteval" --beatbox "$share"
exec nice -n 10 "$hiteval" --folds "$folds" "${options[@]}" "$share"
