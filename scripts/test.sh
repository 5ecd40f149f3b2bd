#!/usr/bin/env bash
# Builds everything (tests and benchmarks included) and runs every test with
# CTest under a virtual X display. Run scripts/setup.sh once before.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BRUMO_BUILD_DIR:-$ROOT/build}"
JOBS="${BRUMO_JOBS:-$(nproc)}"

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release ${BRUMO_JUCE_DIR:+-DBRUMO_JUCE_DIR="$BRUMO_JUCE_DIR"}
cmake --build "$BUILD" --parallel "$JOBS"

xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" \
    ctest --test-dir "$BUILD" --output-on-failure --parallel "$JOBS"
