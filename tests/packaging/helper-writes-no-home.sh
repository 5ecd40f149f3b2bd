#!/usr/bin/env bash
# Runs JUCE's LV2 description helper the way the build does, on a copy of the
# built bundle, with an empty HOME, and fails if anything is written there:
# a build, a package build above all, must leave the builder's home alone.
# gsettings, which JUCE asks about dark mode, would write its dconf cache
# there; the build gives the helper a HOME of its own for that (our JUCE patch
# 0031), so here it keeps its settings in memory.
#
#   helper-writes-no-home.sh HELPER LV2_BUNDLE
set -euo pipefail

helper="$1"
bundle="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

cp -R "$bundle" "$scratch/bundle"
rm -f "$scratch/bundle"/*.ttl
mkdir "$scratch/home"

(cd "$scratch" && HOME="$scratch/home" GSETTINGS_BACKEND=memory "$helper" "$scratch/bundle/$(basename "$(ls "$scratch/bundle"/*.so)")")

for ttl in manifest.ttl dsp.ttl ui.ttl; do
    [[ -s "$scratch/bundle/$ttl" ]] || { echo "the helper wrote no $ttl" >&2; exit 1; }
done

written="$(cd "$scratch/home" && find . -mindepth 1)"

if [[ -n "$written" ]]; then
    echo "the helper wrote into HOME:" >&2
    echo "$written" >&2
    exit 1
fi

echo "the helper wrote the description and nothing into HOME"
