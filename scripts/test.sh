#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
build=${BUILD_DIR:-$top/build}
cd "$build"
# Two tests per core: most of a test's time is spent waiting (on the
# program's timers, its windows' frames, the servers it started); on two
# cores the suite then takes some 11 minutes, against some 27 at one test
# per core.
ctest --output-on-failure -j "${TEST_JOBS:-$((2 * $(nproc)))}" "$@"
