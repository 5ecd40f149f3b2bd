#!/usr/bin/env bash
# Brings JUCE 8.0.6 into the checkout (.deps/juce) from Debian 13's source
# package, with a private apt configuration: the system's apt sources, lists
# and caches are never touched.
set -euo pipefail

JUCE_VERSION="8.0.6+ds-2"
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
DEPS="${BRUMO_DEPS_DIR:-$ROOT/.deps}"
DEST="$DEPS/juce"
STAMP="$DEST/.brumo-juce-version"

fail() { echo "fetch-juce: $*" >&2; exit 1; }

if [[ -f "$STAMP" && "$(cat "$STAMP")" == "$JUCE_VERSION" && -f "$DEST/CMakeLists.txt" ]]; then
    echo "fetch-juce: JUCE $JUCE_VERSION already in $DEST"
    exit 0
fi

command -v apt-get >/dev/null || fail "apt-get not found: this script needs a Debian system"
command -v dpkg-source >/dev/null || fail "dpkg-source not found: install the dpkg-dev package"

SYSTEM_SOURCES=/etc/apt/sources.list.d/debian.sources
[[ -r "$SYSTEM_SOURCES" ]] || fail "cannot read $SYSTEM_SOURCES to find the Debian archive"
ARCHIVE_URI="$(awk '/^URIs:/ { print $2; exit }' "$SYSTEM_SOURCES")"
[[ -n "$ARCHIVE_URI" ]] || fail "no URIs: line in $SYSTEM_SOURCES"

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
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

DSC="$(ls "$WORK"/download/juce_*.dsc 2>/dev/null | head -n 1)"
[[ -n "$DSC" ]] || fail "the download brought no .dsc file"

echo "fetch-juce: unpacking with Debian's patches"
( cd "$WORK" && dpkg-source --no-check -x "$DSC" "$WORK/juce" ) >"$WORK/unpack.log" 2>&1 \
    || { cat "$WORK/unpack.log" >&2; fail "dpkg-source could not unpack $DSC"; }
[[ -f "$WORK/juce/CMakeLists.txt" ]] || fail "unpacked tree has no CMakeLists.txt"

mkdir -p "$DEPS"
rm -rf "$DEST"
mv "$WORK/juce" "$DEST"
echo "$JUCE_VERSION" > "$STAMP"
echo "fetch-juce: JUCE $JUCE_VERSION ready in $DEST"
