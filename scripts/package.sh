#!/usr/bin/env bash
# Builds the release packages from a Release build made by scripts/setup.sh
# (or scripts/test.sh):
#   build/packages/brumo_VERSION-1_amd64.deb          for Debian and its derivatives
#   build/packages/Brumo-VERSION-linux-x86_64.tar.gz  for any other distribution
# The package's Depends are computed from the binaries by dpkg-shlibdeps.
# File times are the last commit's (SOURCE_DATE_EPOCH), owners root, so two
# builds of one commit give the same package contents.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BRUMO_BUILD_DIR:-$ROOT/build}"
ARTEFACTS="$BUILD/Brumo_artefacts/Release"
OUT="${BRUMO_PACKAGE_DIR:-$BUILD/packages}"
FILES="$ROOT/packaging"

fail() { echo "package: $*" >&2; exit 1; }

VERSION="$(sed -n 's/^project (Brumo VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")"
[[ -n "$VERSION" ]] || fail "no version in CMakeLists.txt"
DEB_VERSION="$VERSION-1"
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git -C "$ROOT" log -1 --format=%ct)}"

for f in VST3/Brumo.vst3 VST3/presets/Kestrand/Brumo LV2/Brumo.lv2 Standalone/Brumo brumo-render; do
    [[ -e "$ARTEFACTS/$f" ]] || fail "no $ARTEFACTS/$f: build Release first (scripts/setup.sh)"
done

rm -rf "$OUT"
mkdir -p "$OUT"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# The app's icons are drawn from the blob knob's outline.
cmake --build "$BUILD" --target BrumoBlobIcon >/dev/null
"$BUILD/packaging/BrumoBlobIcon" "$WORK/icons"

# Everything in a tree gets the commit's time, no write bits for others.
settle() {
    chmod -R u+rwX,go+rX,go-w "$1"
    find "$1" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +
}

# --- the Debian package -------------------------------------------------
STAGE="$WORK/deb"
DOC="$STAGE/usr/share/doc/brumo"
mkdir -p "$STAGE/DEBIAN" "$STAGE/usr/bin" "$STAGE/usr/lib/vst3" "$STAGE/usr/lib/lv2" "$DOC" \
         "$STAGE/usr/share/applications" "$STAGE/usr/share/metainfo"

cp -R "$ARTEFACTS/VST3/Brumo.vst3" "$STAGE/usr/lib/vst3/"
# The system folder where VST3 hosts look for a plug-in's presets.
mkdir -p "$STAGE/usr/share/vst3/presets/Kestrand"
cp -R "$ARTEFACTS/VST3/presets/Kestrand/Brumo" "$STAGE/usr/share/vst3/presets/Kestrand/"
cp -R "$ARTEFACTS/LV2/Brumo.lv2" "$STAGE/usr/lib/lv2/"
install -m 0755 "$ARTEFACTS/Standalone/Brumo" "$STAGE/usr/bin/brumo"
install -m 0755 "$ARTEFACTS/brumo-render" "$STAGE/usr/bin/brumo-render"
install -m 0644 "$FILES/brumo.desktop" "$STAGE/usr/share/applications/brumo.desktop"
install -m 0644 "$FILES/com.kestrand.Brumo.metainfo.xml" "$STAGE/usr/share/metainfo/"
install -m 0644 "$FILES/com.kestrand.Brumo.plugins.metainfo.xml" "$STAGE/usr/share/metainfo/"
mkdir -p "$STAGE/usr/share/icons/hicolor"
cp -R "$WORK/icons/." "$STAGE/usr/share/icons/hicolor/"
install -m 0644 "$FILES/copyright" "$DOC/copyright"
install -m 0644 "$ROOT/LICENSE" "$DOC/LICENSE"
gzip -9n < "$FILES/changelog" > "$DOC/changelog.Debian.gz"
mkdir -p "$STAGE/usr/share/man/man1" "$STAGE/usr/share/lintian/overrides"
gzip -9n < "$FILES/brumo.1" > "$STAGE/usr/share/man/man1/brumo.1.gz"
gzip -9n < "$FILES/brumo-render.1" > "$STAGE/usr/share/man/man1/brumo-render.1.gz"
install -m 0644 "$FILES/lintian-overrides" "$STAGE/usr/share/lintian/overrides/brumo"

# Debian ships binaries without their symbol tables.
strip --strip-unneeded --remove-section=.comment --remove-section=.note \
    "$STAGE/usr/bin/brumo" "$STAGE/usr/bin/brumo-render" "$STAGE/usr/lib/vst3/Brumo.vst3/Contents/x86_64-linux/Brumo.so" \
    "$STAGE/usr/lib/lv2/Brumo.lv2/libBrumo.so"
chmod 0644 "$STAGE/usr/lib/vst3/Brumo.vst3/Contents/x86_64-linux/Brumo.so" "$STAGE/usr/lib/lv2/Brumo.lv2/libBrumo.so"

# dpkg-shlibdeps reads the package's name from a debian/control.
mkdir -p "$WORK/src/debian"
cat > "$WORK/src/debian/control" <<EOF
Source: brumo

Package: brumo
Architecture: amd64
EOF
depends="$(cd "$WORK/src" && dpkg-shlibdeps -O \
    "$STAGE/usr/bin/brumo" "$STAGE/usr/bin/brumo-render" \
    "$STAGE/usr/lib/vst3/Brumo.vst3/Contents/x86_64-linux/Brumo.so" \
    "$STAGE/usr/lib/lv2/Brumo.lv2/libBrumo.so" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')"
[[ -n "$depends" ]] || fail "dpkg-shlibdeps found no dependencies"

size="$(du -sk --exclude=DEBIAN "$STAGE" | cut -f1)"
cat > "$STAGE/DEBIAN/control" <<EOF
Package: brumo
Version: $DEB_VERSION
Architecture: amd64
Maintainer: Kestrand <packages@kestrand.com>
Installed-Size: $size
Depends: $depends
Section: sound
Priority: optional
Homepage: https://kestrand.com
Description: wobble effect as VST3 and LV2 plug-ins and a standalone app
 One LFO, synced to the host's tempo or running free, sweeps a saturating
 resonant low-pass filter and at the same time modulates a short delay, the
 level and the stereo balance; then come dry/wet mix, output gain and a soft
 limiter. Seven automatable parameters, factory and user presets.
 .
 This package holds the VST3 plug-in with its factory presets for the
 hosts' preset browsers, the LV2 plug-in, the standalone app (brumo), which
 runs the effect on an ALSA or JACK audio device, and the command-line
 renderer (brumo-render), which runs it over audio files.
EOF
(cd "$STAGE" && find usr -type f -print0 | sort -z | xargs -0 md5sum) > "$STAGE/DEBIAN/md5sums"
chmod 0644 "$STAGE/DEBIAN/control" "$STAGE/DEBIAN/md5sums"
settle "$STAGE"
DEB="$OUT/brumo_${DEB_VERSION}_amd64.deb"
dpkg-deb --root-owner-group -Zxz --build "$STAGE" "$DEB" >/dev/null
echo "package: $DEB"

# --- the portable archive -------------------------------------------------
NAME="Brumo-$VERSION-linux-x86_64"
TREE="$WORK/$NAME"
mkdir -p "$TREE"
cp -R "$STAGE/usr/lib/vst3/Brumo.vst3" "$STAGE/usr/lib/lv2/Brumo.lv2" "$TREE/"
mkdir -p "$TREE/vst3-presets"
cp -R "$STAGE/usr/share/vst3/presets/Kestrand" "$TREE/vst3-presets/"
install -m 0755 "$STAGE/usr/bin/brumo" "$TREE/brumo"
install -m 0755 "$STAGE/usr/bin/brumo-render" "$TREE/brumo-render"
install -m 0644 "$ROOT/LICENSE" "$FILES/INSTALL" "$TREE/"
settle "$TREE"
TAR="$OUT/$NAME.tar.gz"
tar -C "$WORK" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
    -cf - "$NAME" | gzip -9n > "$TAR"
echo "package: $TAR"
