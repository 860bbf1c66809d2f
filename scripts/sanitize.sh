#!/usr/bin/env bash
# Builds with AddressSanitizer, UndefinedBehaviorSanitizer and leak detection
# (CMake option TAVO_SANITIZE) into ${BUILD_DIR:-build-asan} and runs tests.
#
#   scripts/sanitize.sh            the whole suite (by hand: 19 min of build
#                                  with two cores, cold cache, plus 5.6 min of run)
#   scripts/sanitize.sh --ci       what CI runs: the platform libraries' tests
#                                  (files, credentials, the service) and the
#                                  parser replays they hold
#
# tests/run-isolated.sh sets the sanitizers' options; Qt's own exit-time
# allocations are suppressed in tests/sanitizers/lsan.supp.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build-asan}
jobs=${JOBS:-$(nproc)}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVO_SANITIZE=ON >/dev/null
cd "$build"
if [ "${1:-}" = "--ci" ]; then
  shift
  cmake --build . -j "$jobs" --target sanitizer_ci
  ctest --output-on-failure -j "$jobs" \
    -R '^(tst_hyl_|tst_vyx_|fuzz_replay_(sip_uri|xml|function_name|configuration|ini_file|scenario)$)' \
    -E '_playback$' "$@"
else
  cmake --build . -j "$jobs"
  ctest --output-on-failure -j "$jobs" "$@"
fi
