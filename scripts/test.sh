#!/usr/bin/env bash
# Checks the C++ formatting first (scripts/check-format.sh, also a CTest
# test), then builds everything (tests and benchmarks included) and runs every
# test with CTest under a virtual X display, then runs the concurrency tests
# (state and parameter listeners), the LV2 lifetime cycles and the file
# player again under ThreadSanitizer, and the bad-input, preset, state, editor-lifetime, engine, look,
# host-level, hostile LV2 host and LV2 preset tests, the LV2 lifetime cycles
# (with the bundle) and the file player under AddressSanitizer.
# Run scripts/setup.sh once before.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BRUMO_BUILD_DIR:-$ROOT/build}"
JOBS="${BRUMO_JOBS:-$(nproc)}"
# The compiler stamps JUCE's compilation time from this: two builds of one
# commit give the same binaries.
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null || echo 0)}"
JUCE_ARG=(${BRUMO_JUCE_DIR:+-DBRUMO_JUCE_DIR="$BRUMO_JUCE_DIR"})

run_ctest() {
    xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" \
        ctest --test-dir "$1" --output-on-failure --parallel "$JOBS"
}

# Fails before the long build when a file drifted from .clang-format.
bash "$ROOT/scripts/check-format.sh"

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release "${JUCE_ARG[@]}"
cmake --build "$BUILD" --parallel "$JOBS"
# The benchmarks that host the built bundles are run by hand, and so are
# built only when asked for: built here, they stay buildable.
cmake --build "$BUILD" --parallel "$JOBS" --target BrumoHostEditorBench BrumoContentionBench BrumoWrapperBench
run_ctest "$BUILD"

# sanitizer name, then the test executables built and run with it
sanitized_run() {
    local sanitizer="$1"; shift
    local dir="$BUILD-$sanitizer"
    local targets
    targets="$(IFS=';'; echo "$*")"

    # -O1 with line tables: the sanitizers' usual choice, and under half the
    # compile time of -O2 -g for JUCE's large translation units.
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
        -DBRUMO_SANITIZER="$sanitizer" -DBRUMO_BUILD_BENCHMARKS=OFF \
        -DBRUMO_TEST_TARGETS="$targets" "${JUCE_ARG[@]}"
    cmake --build "$dir" --parallel "$JOBS" --target "$@"
    run_ctest "$dir"
}

if [[ "${BRUMO_SKIP_SANITIZERS:-0}" != "1" ]]; then
    export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
    export ASAN_OPTIONS="detect_leaks=1 abort_on_error=1"
    export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp print_suppressions=0"
    # The LV2 tests load the bundle built with the same sanitizer, so work
    # that outlives an instance is a report.
    # The file player's reading thread hands its audio thread chunks without
    # a lock.
    sanitized_run thread BrumoStateStressTests BrumoParameterListenerStressTests BrumoLv2LifetimeTests BrumoPlayerTests
    # The host tests load the bundle built with the same sanitizer, so the
    # wrapper's code is checked too; the preset and state tests matter most
    # where they would crash, the state stress test where a call on the
    # message thread would outlive its instance, the engine tests where a
    # read would leave its delay line, the look tests where a filler would
    # write beside its image, the preset files where a damaged one would be
    # read past its end.
    sanitized_run address BrumoFuzzTests BrumoPresetTests BrumoStateStressTests BrumoEditorLifetimeTests BrumoEngineTests BrumoLookTests BrumoHostTests \
        BrumoLv2HostileTests BrumoLv2LifetimeTests BrumoLv2PresetTests BrumoPlayerTests
fi
