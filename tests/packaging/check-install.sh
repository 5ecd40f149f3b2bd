#!/usr/bin/env bash
# Installs the Debian package system-wide as a user does, under a fresh HOME
# with no bundles of its own, and tries what the user gets: lilv finds the
# LV2 plug-in by its URI in /usr/lib/lv2 and renders the same audio as the
# built bundle; JUCE's VST3 scan finds /usr/lib/vst3/Brumo.vst3 and the host
# description tests pass on it, as do the preset tests with the factory
# .vstpreset files of /usr/share/vst3/presets; /usr/bin/brumo-render writes the same file
# as the built renderer; /usr/bin/brumo starts under X and quits.
# Then the package is purged and every file and folder it brought must be
# gone. The package is purged on every way out, a failed check's too.
#
#   check-install.sh REPO_ROOT BUILD_DIR LILV_HOST HOST_TESTS STANDALONE_TESTS LV2_URI
#
# Exits 77 (skipped) when not root or with BRUMO_SKIP_INSTALL_TEST=1.
set -euo pipefail

root="$1"
build="$2"
lilvHost="$3"
hostTests="$4"
standaloneTests="$5"
lv2Uri="$6"

if [[ "${BRUMO_SKIP_INSTALL_TEST:-0}" == "1" ]]; then
    echo "skipped: BRUMO_SKIP_INSTALL_TEST=1"
    exit 77
fi

if [[ "$(id -u)" != 0 ]]; then
    echo "skipped: installing the package system-wide needs root"
    exit 77
fi

# Two runs of this test on one machine must not install over each other.
exec 9> /tmp/brumo-install-test.lock
flock -w 900 9 || { echo "another install test holds /tmp/brumo-install-test.lock" >&2; exit 1; }

if dpkg-query -W -f '${Status}' brumo 2>/dev/null | grep -q "installed"; then
    echo "brumo is already installed on this machine: this test installs and purges its own, so it will not touch that one" >&2
    exit 1
fi

scratch="$(mktemp -d)"
installed=0
status=0
fault() { echo "FAULT: $*" >&2; status=1; }

purge() {
    apt-get purge -y brumo > "$scratch/purge.log" 2>&1 || dpkg --purge brumo >> "$scratch/purge.log" 2>&1
}

cleanup() {
    if [[ "$installed" == 1 ]]; then
        purge || echo "could not purge brumo: see $scratch/purge.log" >&2
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

BRUMO_BUILD_DIR="$build" BRUMO_PACKAGE_DIR="$scratch/packages" bash "$root/scripts/package.sh" > /dev/null
deb="$(ls "$scratch"/packages/brumo_*_amd64.deb)"

# What exists before, so that folders the package shares with the system
# (/usr/bin, /usr/share/applications) are not expected to vanish.
packageFiles="$(dpkg-deb -c "$deb" | awk '{print $6}' | sed -e 's|^\./|/|' -e 's|/$||' | grep -v '^/\?$')"
preexisting=()
while IFS= read -r path; do
    [[ -e "$path" || -L "$path" ]] && preexisting+=("$path")
done <<< "$packageFiles"

installed=1
# apt resolves Depends from what the machine has; dpkg alone where apt cannot.
if apt-get install -y "$deb" > "$scratch/install.log" 2>&1; then
    echo "installed with apt-get: $(basename "$deb")"
else
    echo "apt-get could not install the package, trying dpkg -i:" >&2
    tail -n 5 "$scratch/install.log" >&2
    dpkg -i "$deb"
fi

listed="$(dpkg -L brumo)"

# A user's fresh session: no bundles of its own, no search path overrides.
home="$scratch/home"
mkdir -p "$home"
export HOME="$home"
unset LV2_PATH VST3_PATH XDG_CONFIG_HOME XDG_DATA_HOME

. "$root/tests/packaging/chirp.sh"

# --- LV2 through lilv's default search path ----------------------------------
# The chirp rendered by the installed plug-in and by the built bundle: the
# package ships the same code, so the same samples.
chirp raw > "$scratch/in.raw"

if "$lilvHost" render "uri:$lv2Uri" "$scratch/in.raw" "$scratch/installed.raw" 48000 256 wobble=0.8 squish=0.6 \
       2> "$scratch/lilv.err"; then
    grep -qxF "bundle file:///usr/lib/lv2/Brumo.lv2/" "$scratch/lilv.err" \
        || fault "lilv did not find the plug-in in /usr/lib/lv2: $(cat "$scratch/lilv.err")"
    "$lilvHost" render "$build/Brumo_artefacts/Release/LV2/Brumo.lv2" "$scratch/in.raw" "$scratch/built.raw" 48000 256 \
        wobble=0.8 squish=0.6
    [[ "$(stat -c %s "$scratch/installed.raw")" == "$(stat -c %s "$scratch/in.raw")" ]] \
        || fault "the installed LV2 rendered $(stat -c %s "$scratch/installed.raw") bytes for $(stat -c %s "$scratch/in.raw")"
    cmp -s "$scratch/installed.raw" "$scratch/built.raw" || fault "the installed LV2 renders other audio than the built bundle"
    cmp -s "$scratch/installed.raw" "$scratch/in.raw" && fault "the installed LV2 passed its input through unchanged"
else
    fault "lilv could not render through $lv2Uri: $(cat "$scratch/lilv.err")"
fi

# --- the renderer: the same file from the installed command as from the built one
chirp wav > "$scratch/in.wav"

if /usr/bin/brumo-render --quiet --preset Chuckle "$scratch/in.wav" -o "$scratch/installed.wav" 2> "$scratch/render.err"; then
    "$build/Brumo_artefacts/Release/brumo-render" --quiet --preset Chuckle "$scratch/in.wav" -o "$scratch/built.wav"
    cmp -s "$scratch/installed.wav" "$scratch/built.wav" || fault "/usr/bin/brumo-render writes another file than the built renderer"
else
    fault "/usr/bin/brumo-render failed: $(cat "$scratch/render.err")"
fi

# --- VST3 through JUCE's scan of its default folders -------------------------
# The factory .vstpreset files in /usr/share/vst3/presets, applied to it.
BRUMO_VST3_INSTALLED=/usr/lib/vst3/Brumo.vst3 "$hostTests" --gtest_filter='HostDescription.*:*HostVst3*' > "$scratch/vst3.log" 2>&1 \
    || fault "the host description or preset tests fail on the installed VST3: $(tail -n 30 "$scratch/vst3.log")"
grep -q "SKIPPED" "$scratch/vst3.log" && fault "a host description test skipped on the installed VST3: $(grep SKIPPED "$scratch/vst3.log")"

# --- the app --------------------------------------------------------------------
BRUMO_STANDALONE_APP=/usr/bin/brumo "$standaloneTests" > "$scratch/app.log" 2>&1 \
    || fault "/usr/bin/brumo did not start and quit: $(tail -n 30 "$scratch/app.log")"

# --- purge: nothing of the package is left ---------------------------------------
if purge; then
    installed=0
else
    fault "the package did not purge: $(tail -n 5 "$scratch/purge.log")"
fi

dpkg-query -W brumo > /dev/null 2>&1 && fault "dpkg still knows brumo after the purge"

while IFS= read -r path; do
    [[ -z "$path" || "$path" == "/." ]] && continue
    for kept in "${preexisting[@]}"; do
        [[ "$path" == "$kept" ]] && continue 2
    done
    [[ -e "$path" || -L "$path" ]] && fault "left after the purge: $path"
done <<< "$listed"

exit "$status"
