#!/usr/bin/env bash
# Brings JUCE 8.0.6 into the checkout (.deps/juce) from Debian 13's source
# package, with a private apt configuration: the system's apt sources, lists
# and caches are never touched. Debian's patches are applied by dpkg-source,
# then Brumo's own (patches/juce, see their headers). The stamp names the
# version and a checksum of Brumo's patches, so a changed patch set unpacks
# the tree afresh (from the downloaded package kept in .deps/juce-source).
set -euo pipefail

JUCE_VERSION="8.0.6+ds-2"
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
DEPS="${BRUMO_DEPS_DIR:-$ROOT/.deps}"
DEST="$DEPS/juce"
SOURCE_CACHE="$DEPS/juce-source"
STAMP="$DEST/.brumo-juce-version"

fail() { echo "fetch-juce: $*" >&2; exit 1; }

PATCHES_SUM="$(cat "$ROOT"/patches/juce/*.patch | sha256sum | cut -d' ' -f1)"
EXPECTED_STAMP="$JUCE_VERSION patches $PATCHES_SUM"

if [[ -f "$STAMP" && "$(cat "$STAMP")" == "$EXPECTED_STAMP" && -f "$DEST/CMakeLists.txt" ]]; then
    echo "fetch-juce: JUCE $JUCE_VERSION with Brumo's patches already in $DEST"
    exit 0
fi

command -v dpkg-source >/dev/null || fail "dpkg-source not found: install the dpkg-dev package"

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

download_source() {
    SYSTEM_SOURCES=/etc/apt/sources.list.d/debian.sources
    [[ -r "$SYSTEM_SOURCES" ]] || fail "cannot read $SYSTEM_SOURCES to find the Debian archive"
    ARCHIVE_URI="$(awk '/^URIs:/ { print $2; exit }' "$SYSTEM_SOURCES")"
    [[ -n "$ARCHIVE_URI" ]] || fail "no URIs: line in $SYSTEM_SOURCES"

    mkdir -p "$WORK/etc/preferences.d" "$WORK/lists/partial" "$WORK/cache/archives/partial" "$WORK/download"

    cat > "$WORK/etc/juce.sources" <<SOURCES
Types: deb-src
URIs: $ARCHIVE_URI
Suites: trixie
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES

    APT_OPTS=(
        -o "Dir::Etc::sourcelist=$WORK/etc/juce.sources"
        -o "Dir::Etc::sourceparts=/nonexistent"
        -o "Dir::Etc::preferencesparts=$WORK/etc/preferences.d"
        -o "Dir::State::Lists=$WORK/lists"
        -o "Dir::Cache=$WORK/cache"
        -o "APT::Sandbox::User=root"
    )

    echo "fetch-juce: reading Debian 13 source index"
    apt-get "${APT_OPTS[@]}" update -qq >"$WORK/update.log" 2>&1 \
        || { cat "$WORK/update.log" >&2; fail "apt-get update of the private source list failed"; }

    echo "fetch-juce: downloading juce $JUCE_VERSION"
    ( cd "$WORK/download" && apt-get "${APT_OPTS[@]}" source --download-only "juce=$JUCE_VERSION" ) >"$WORK/source.log" 2>&1 \
        || { cat "$WORK/source.log" >&2; fail "cannot download the juce $JUCE_VERSION source package"; }

    rm -rf "$SOURCE_CACHE"
    mkdir -p "$DEPS"
    mv "$WORK/download" "$SOURCE_CACHE"
}

if [[ ! -f "$SOURCE_CACHE/juce_$JUCE_VERSION.dsc" ]]; then
    command -v apt-get >/dev/null || fail "apt-get not found: this script needs a Debian system"
    download_source
fi

DSC="$(ls "$SOURCE_CACHE"/juce_*.dsc 2>/dev/null | head -n 1)"
[[ -n "$DSC" ]] || fail "the download brought no .dsc file"

echo "fetch-juce: unpacking with Debian's patches"
( cd "$WORK" && dpkg-source --no-check -x "$DSC" "$WORK/juce" ) >"$WORK/unpack.log" 2>&1 \
    || { cat "$WORK/unpack.log" >&2; fail "dpkg-source could not unpack $DSC"; }
[[ -f "$WORK/juce/CMakeLists.txt" ]] || fail "unpacked tree has no CMakeLists.txt"

bash "$ROOT/scripts/apply-juce-patches.sh" "$WORK/juce"

mkdir -p "$DEPS"
rm -rf "$DEST"
mv "$WORK/juce" "$DEST"
echo "$EXPECTED_STAMP" > "$STAMP"
echo "fetch-juce: JUCE $JUCE_VERSION with Brumo's patches ready in $DEST"
