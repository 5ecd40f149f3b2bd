#!/usr/bin/env bash
# Whole set-up on a fresh Debian 12 machine: build packages, JUCE, the plug-in
# (Release), and a copy of Brumo.vst3 in ~/.vst3 where Linux hosts look.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BRUMO_BUILD_DIR:-$ROOT/build}"
JOBS="${BRUMO_JOBS:-$(nproc)}"

bash "$ROOT/scripts/install-deps.sh"
bash "$ROOT/scripts/fetch-juce.sh"

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD" --target Brumo_VST3 --parallel "$JOBS"

BUNDLE="$BUILD/Brumo_artefacts/Release/VST3/Brumo.vst3"
[[ -d "$BUNDLE" ]] || { echo "setup: build produced no $BUNDLE" >&2; exit 1; }

mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Brumo.vst3"
cp -R "$BUNDLE" "$HOME/.vst3/"
echo "setup: installed $HOME/.vst3/Brumo.vst3"
