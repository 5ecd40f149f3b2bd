#!/usr/bin/env bash
# Builds the packages twice from the built binaries and checks them: the
# files a user gets, Depends computed from the binaries and naming no library
# the modules link in, lintian without errors, the AppStream metainfo valid, and
# both builds byte-identical (their times come from SOURCE_DATE_EPOCH).
#
#   check-packages.sh REPO_ROOT BUILD_DIR
set -euo pipefail

root="$1"
build="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
status=0
fault() { echo "$*" >&2; status=1; }

for run in first second; do
    BRUMO_BUILD_DIR="$build" BRUMO_PACKAGE_DIR="$scratch/$run" bash "$root/scripts/package.sh" >/dev/null
done

deb="$(ls "$scratch"/first/*.deb)"
tarball="$(ls "$scratch"/first/*.tar.gz)"
[[ "$(basename "$deb")" == brumo_*-1_amd64.deb ]] || fault "package named $(basename "$deb")"

debFiles="$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')"
for f in /usr/bin/brumo /usr/bin/brumo-render /usr/share/man/man1/brumo-render.1.gz \
         /usr/lib/vst3/Brumo.vst3/Contents/x86_64-linux/Brumo.so \
         /usr/lib/vst3/Brumo.vst3/Contents/Resources/moduleinfo.json \
         /usr/lib/lv2/Brumo.lv2/libBrumo.so /usr/lib/lv2/Brumo.lv2/manifest.ttl \
         /usr/lib/lv2/Brumo.lv2/dsp.ttl /usr/lib/lv2/Brumo.lv2/ui.ttl /usr/lib/lv2/Brumo.lv2/presets.ttl \
         /usr/share/applications/brumo.desktop /usr/share/metainfo/com.kestrand.Brumo.metainfo.xml \
         /usr/share/metainfo/com.kestrand.Brumo.plugins.metainfo.xml \
         /usr/share/doc/brumo/copyright /usr/share/doc/brumo/changelog.Debian.gz \
         /usr/share/icons/hicolor/16x16/apps/brumo.png /usr/share/icons/hicolor/48x48/apps/brumo.png \
         /usr/share/icons/hicolor/256x256/apps/brumo.png; do
    grep -qxF "$f" <<< "$debFiles" || fault "the package lacks $f"
done

# The factory presets, one file each, where VST3 hosts look system-wide; in
# the archive beside the bundles, in the layout its instructions copy.
presets=(Init Chuckle Jiggle Slump Stepper Wiggle)
for p in "${presets[@]}"; do
    grep -qxF "/usr/share/vst3/presets/Kestrand/Brumo/$p.vstpreset" <<< "$debFiles" || fault "the package lacks the preset $p.vstpreset"
done
[[ "$(grep -c '\.vstpreset$' <<< "$debFiles")" == "${#presets[@]}" ]] || fault "the package holds other .vstpreset files: $(grep '\.vstpreset$' <<< "$debFiles")"

depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for lib in libc6 libfreetype6 libfontconfig1; do
    [[ "$depends" == *"$lib "* ]] || fault "Depends lacks $lib"
done
for lib in libstdc++6 libgcc-s1 zlib1g libpng16-16 libjpeg62-turbo; do
    [[ "$depends" != *"$lib"* ]] || fault "Depends names $lib, which the binaries should not need"
done

dpkg-deb -x "$deb" "$scratch/root"
for metainfo in "$scratch"/root/usr/share/metainfo/*.metainfo.xml; do
    appstreamcli validate --no-net "$metainfo" >/dev/null \
        || fault "appstreamcli refuses $(basename "$metainfo")"
done
grep -qx "Exec=brumo" "$scratch/root/usr/share/applications/brumo.desktop" || fault "the desktop entry does not start brumo"
head -n 1 "$scratch/root/usr/share/doc/brumo/copyright" | grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
    || fault "copyright is not machine-readable"

# Debian's package checker: no error (the embedded zlib is overridden, with
# the reason, in the package's lintian overrides).
if ! lintianFindings="$(lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1)"; then
    fault "lintian: $lintianFindings"
fi

# Each icon is a PNG of the size its folder names, and not empty.
for icon in "$scratch"/root/usr/share/icons/hicolor/*/apps/brumo.png; do
    size="$(basename "$(dirname "$(dirname "$icon")")")"
    [[ "$(identify -format '%wx%h' "$icon")" == "$size" ]] || fault "$icon is not $size"
    [[ "$(convert "$icon" -alpha extract -format '%[fx:mean>0.2]' info:)" == 1 ]] || fault "$icon is nearly empty"
done

tarFiles="$(tar tzf "$tarball")"
name="$(basename "$tarball" .tar.gz)"
for f in brumo brumo-render INSTALL LICENSE Brumo.vst3/Contents/x86_64-linux/Brumo.so Brumo.lv2/libBrumo.so Brumo.lv2/manifest.ttl \
         Brumo.lv2/presets.ttl; do
    grep -qxF "$name/$f" <<< "$tarFiles" || fault "the archive lacks $f"
done
for p in "${presets[@]}"; do
    grep -qxF "$name/vst3-presets/Kestrand/Brumo/$p.vstpreset" <<< "$tarFiles" || fault "the archive lacks the preset $p.vstpreset"
done
grep -qF "cp -R vst3-presets/Kestrand ~/.vst3/presets/" <(tar xzOf "$tarball" "$name/INSTALL") \
    || fault "the archive's INSTALL does not say where the presets go"

for f in "$deb" "$tarball"; do
    cmp -s "$f" "$scratch/second/$(basename "$f")" || fault "two builds of $(basename "$f") differ"
done

exit "$status"
