#!/usr/bin/env bash
# Checks that every C++ file in source/, tests/ and bench/ is formatted as the
# repository's .clang-format says; lists the ones that are not and fails.
# Mend with: clang-format -i FILE...
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CLANG_FORMAT="${CLANG_FORMAT:-clang-format}"

command -v "$CLANG_FORMAT" >/dev/null \
    || { echo "check-format: $CLANG_FORMAT not found (scripts/install-deps.sh installs it)" >&2; exit 1; }

mapfile -d '' files < <(cd "$ROOT" && find source tests bench -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)

[[ ${#files[@]} -gt 0 ]] || { echo "check-format: no C++ files found under $ROOT" >&2; exit 1; }

# One run over all files; each violation is reported as FILE:LINE:COL: error.
report="$(cd "$ROOT" && "$CLANG_FORMAT" --dry-run -Werror "${files[@]}" 2>&1)" && status=0 || status=$?
mapfile -t unformatted < <(grep -oE '^[^:[:space:]]+:[0-9]+:[0-9]+: error' <<<"$report" | cut -d: -f1 | sort -u)

if [[ $status -ne 0 && ${#unformatted[@]} -eq 0 ]]; then
    echo "check-format: $CLANG_FORMAT failed:" >&2
    echo "$report" >&2
    exit 1
fi

if [[ ${#unformatted[@]} -gt 0 ]]; then
    echo "check-format: not formatted as .clang-format says:" >&2
    printf '    %s\n' "${unformatted[@]}" >&2
    echo "check-format: mend with: clang-format -i ${unformatted[*]}" >&2
    exit 1
fi

echo "check-format: ${#files[@]} files formatted"
