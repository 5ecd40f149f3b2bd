#!/usr/bin/env bash
# Whole set-up on a fresh Debian 12 machine: build packages, JUCE, the plug-in
# (Release) in its three formats, and copies of Brumo.vst3 in ~/.vst3 and
# Brumo.lv2 in ~/.lv2, where Linux hosts look, the factory presets as
# .vstpreset files in ~/.vst3/presets/Kestrand/Brumo, and the command-line
# renderer brumo-render in ~/.local/bin. The Standalone app stays in the build tree.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BRUMO_BUILD_DIR:-$ROOT/build}"
JOBS="${BRUMO_JOBS:-$(nproc)}"
# The compiler stamps JUCE's compilation time from this: two builds of one
# commit give the same binaries.
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null || echo 0)}"

bash "$ROOT/scripts/install-deps.sh"
bash "$ROOT/scripts/fetch-juce.sh"

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD" --target Brumo_VST3 Brumo_LV2 Brumo_Standalone brumo-render --parallel "$JOBS"

ARTEFACTS="$BUILD/Brumo_artefacts/Release"

# bundle, then the folder hosts search for that format
install_bundle() {
    [[ -d "$1" ]] || { echo "setup: build produced no $1" >&2; exit 1; }
    mkdir -p "$2"
    rm -rf "$2/$(basename "$1")"
    cp -R "$1" "$2/"
    echo "setup: installed $2/$(basename "$1")"
}

install_bundle "$ARTEFACTS/VST3/Brumo.vst3" "$HOME/.vst3"
install_bundle "$ARTEFACTS/LV2/Brumo.lv2" "$HOME/.lv2"

# The factory presets as .vstpreset files where VST3 hosts look for a
# plug-in's presets (the LV2 ones are inside the bundle). Hosts save their
# users' presets into the same folder: only the factory files are replaced.
PRESETS="$HOME/.vst3/presets/Kestrand/Brumo"
mkdir -p "$PRESETS"
install -m 644 "$ARTEFACTS"/VST3/presets/Kestrand/Brumo/*.vstpreset "$PRESETS/"
echo "setup: installed the factory presets in $PRESETS"

[[ -x "$ARTEFACTS/Standalone/Brumo" ]] || { echo "setup: build produced no Standalone app" >&2; exit 1; }
echo "setup: the Standalone app is $ARTEFACTS/Standalone/Brumo"

[[ -x "$ARTEFACTS/brumo-render" ]] || { echo "setup: build produced no brumo-render" >&2; exit 1; }
mkdir -p "$HOME/.local/bin"
install -m 755 "$ARTEFACTS/brumo-render" "$HOME/.local/bin/brumo-render"
echo "setup: installed $HOME/.local/bin/brumo-render"
case ":$PATH:" in
    *":$HOME/.local/bin:"*) ;;
    *) echo "setup: add $HOME/.local/bin to PATH to run brumo-render by name" ;;
esac
