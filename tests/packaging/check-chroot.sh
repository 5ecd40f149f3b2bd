#!/usr/bin/env bash
# Unpacks the portable archive in a minimal system of the next Debian release
# (debootstrap from the archive the machine's own apt sources name) and tries
# it there as a user of another distribution would: that system's lilv finds
# the LV2 plug-in in the unpacked folder and renders the same audio as the
# built bundle does here, and the unpacked renderer writes the same file as
# the built one.
#
#   check-chroot.sh REPO_ROOT BUILD_DIR LILV_HOST LV2_URI
#
# Exits 77 (skipped) when not root, without debootstrap, with
# BRUMO_SKIP_CHROOT_TEST=1, or when the release cannot be fetched.
set -euo pipefail

root="$1"
build="$2"
lilvHost="$3"
lv2Uri="$4"
release=trixie

skip() { echo "skipped: $*"; exit 77; }

[[ "${BRUMO_SKIP_CHROOT_TEST:-0}" == "1" ]] && skip "BRUMO_SKIP_CHROOT_TEST=1"
[[ "$(id -u)" == 0 ]] || skip "debootstrap and chroot need root"
command -v debootstrap > /dev/null || skip "debootstrap is not installed"

sources=/etc/apt/sources.list.d/debian.sources
archive="$( [[ -r "$sources" ]] && awk '/^URIs:/ { print $2; exit }' "$sources" || true)"
[[ -n "$archive" ]] || skip "no Debian archive named in $sources"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
status=0
fault() { echo "FAULT: $*" >&2; status=1; }

BRUMO_BUILD_DIR="$build" BRUMO_PACKAGE_DIR="$scratch/packages" bash "$root/scripts/package.sh" > /dev/null
tarball="$(ls "$scratch"/packages/Brumo-*-linux-x86_64.tar.gz)"

# What the archive's INSTALL asks of the system, and lilv for the host.
system="$scratch/root"
debootstrap --variant=minbase --include=liblilv-0-0,libfreetype6,libfontconfig1 \
    "$release" "$system" "$archive" > "$scratch/debootstrap.log" 2>&1 \
    || { tail -n 5 "$scratch/debootstrap.log"; skip "could not make a $release system from $archive"; }

mkdir -p "$system/opt/host"
tar -C "$system/opt" -xzf "$tarball"
unpacked="/opt/$(basename "$tarball" .tar.gz)"
cp "$lilvHost" "$system/opt/host/"

. "$root/tests/packaging/chirp.sh"
chirp raw > "$system/in.raw"
chirp wav > "$system/in.wav"

inSystem() { chroot "$system" env -i HOME=/tmp PATH=/usr/bin:/bin "$@"; }

# --- LV2, through the release's own lilv -------------------------------------------
if inSystem LV2_PATH="$unpacked" "/opt/host/$(basename "$lilvHost")" render "uri:$lv2Uri" /in.raw /out.raw 48000 256 \
       wobble=0.8 squish=0.6 2> "$scratch/lilv.err"; then
    grep -qxF "bundle file://$unpacked/Brumo.lv2/" "$scratch/lilv.err" \
        || fault "lilv did not find the plug-in in $unpacked: $(cat "$scratch/lilv.err")"
    "$lilvHost" render "$build/Brumo_artefacts/Release/LV2/Brumo.lv2" "$system/in.raw" "$scratch/built.raw" 48000 256 \
        wobble=0.8 squish=0.6
    cmp -s "$system/out.raw" "$scratch/built.raw" || fault "the unpacked LV2 renders other audio on $release than the built bundle"
    cmp -s "$system/out.raw" "$system/in.raw" && fault "the unpacked LV2 passed its input through unchanged"
else
    fault "$release's lilv could not render through the unpacked LV2: $(cat "$scratch/lilv.err")"
fi

# --- the renderer ---------------------------------------------------------------------
if inSystem "$unpacked/brumo-render" --quiet --preset Chuckle /in.wav -o /out.wav 2> "$scratch/render.err"; then
    "$build/Brumo_artefacts/Release/brumo-render" --quiet --preset Chuckle "$system/in.wav" -o "$scratch/built.wav"
    cmp -s "$system/out.wav" "$scratch/built.wav" || fault "the unpacked renderer writes another file on $release than the built one"
else
    fault "the unpacked renderer failed on $release: $(cat "$scratch/render.err")"
fi

[[ "$status" == 0 ]] && echo "the archive works on $release: LV2 through its lilv, and the renderer"
exit "$status"
