#!/usr/bin/env bash
# Fails, naming them, on C++ files that .clang-format would change. Tables
# laid out by hand stand between "// clang-format off" and "// clang-format on".
#   bash tools/check_format.sh        check every tracked C++ file
#   bash tools/check_format.sh --fix  format them in place
set -euo pipefail
cd "$(dirname "$0")/.."

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files '*.h' '*.cpp')
else
    mapfile -t files < <(find app bench core editor engine lv2 tests tools vst3 -name '*.h' -o -name '*.cpp' | sort)
fi

if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${files[@]}"
    exit 0
fi

unformatted=()
for f in "${files[@]}"; do
    if ! clang-format --dry-run -Werror "$f" >/dev/null 2>&1; then
        unformatted+=("$f")
    fi
done

if [ ${#unformatted[@]} -gt 0 ]; then
    echo "not formatted as .clang-format says (bash tools/check_format.sh --fix):" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    exit 1
fi
echo "format: ${#files[@]} files as .clang-format says"
