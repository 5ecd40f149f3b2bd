#!/usr/bin/env bash
# Applies Brumo's own patches (patches/juce/*.patch, in order) to a JUCE 8.0.6
# tree: the one scripts/fetch-juce.sh unpacks, or one of your own given with
# BRUMO_JUCE_DIR (the Windows route). A patch whose markers are already in the
# tree is skipped, so running it twice changes nothing. Each patch's header
# says what it mends and why.
#
#   bash scripts/apply-juce-patches.sh /path/to/JUCE
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JUCE="${1:?usage: apply-juce-patches.sh JUCE_DIR}"

fail() { echo "apply-juce-patches: $*" >&2; exit 1; }

[[ -f "$JUCE/modules/juce_core/juce_core.h" ]] || fail "$JUCE is not a JUCE source tree"

# patch where there is one, else git's own (a Windows shell may have only git).
# --binary: JUCE's sources have CRLF line ends, which the patches keep.
if command -v patch >/dev/null; then
    check() { patch -d "$JUCE" -p1 --binary --forward --dry-run --quiet < "$1" >/dev/null; }
    apply() { patch -d "$JUCE" -p1 --binary --forward --quiet < "$1"; }
elif command -v git >/dev/null; then
    check() { git -C "$JUCE" apply --check "$1"; }
    apply() { git -C "$JUCE" apply "$1"; }
else
    fail "neither patch nor git is installed"
fi

# True when every file a patch names carries the patch's marker.
is_applied() {
    local file marker
    while read -r _ file marker; do
        grep -qF "$marker" "$JUCE/$file" 2>/dev/null || return 1
    done < <(grep '^Brumo-Check: ' "$1")
}

for p in "$ROOT"/patches/juce/*.patch; do
    name="$(basename "$p")"
    grep -q '^Brumo-Check: ' "$p" || fail "$name names no Brumo-Check marker"

    if is_applied "$p"; then
        echo "apply-juce-patches: $name already applied"
        continue
    fi

    check "$p" || fail "$name does not apply to $JUCE (is it JUCE 8.0.6?)"
    apply "$p"
    is_applied "$p" || fail "$name applied but its markers are missing"
    echo "apply-juce-patches: applied $name"
done
