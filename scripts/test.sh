#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
build=${BUILD_DIR:-$top/build}
cd "$build"
# At least four tests at once, and one per core beyond that: most of a
# test's time is spent waiting (on the program's timers, its windows'
# frames, the servers it started), so that on two cores the suite takes some
# 11 minutes at four against some 27 at two; on eight cores sixteen at once
# made tests that start servers fail now and then.
cores=$(nproc)
ctest --output-on-failure -j "${TEST_JOBS:-$((cores > 4 ? cores : 4))}" "$@"
