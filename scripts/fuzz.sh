#!/usr/bin/env bash
# Runs the libFuzzer targets by hand, each for a chosen time.
#
#   scripts/fuzz.sh [seconds per target, default 60] [target names...]
#
# Builds the targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# into ${FUZZ_BUILD_DIR:-build-fuzz} (CMake option TAVO_FUZZ), then runs each
# one on a working copy of its seed corpus (tests/fuzz/corpus/<name>) and of
# the inputs that once found a fault (tests/fuzz/regressions/<name>). New
# inputs stay in the build folder; an input that finds a fault is written to
# <build>/findings/<name>/: mend the fault, then add the input to
# tests/fuzz/regressions/<name>/ so that the normal test run replays it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$top/build-fuzz}
seconds=${1:-60}
shift || true
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DTAVO_FUZZ=ON >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target fuzz_targets
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in "$top"/tests/fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:fast_unwind_on_malloc=0:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/tests/sanitizers/lsan.supp:print_suppressions=0}
export QT_QPA_PLATFORM=offscreen
status=0
for name in "${targets[@]}"; do
  program=$(find "$build" -type f -name "fuzz_$name" -perm -u+x | head -n1)
  if [ -z "$program" ]; then echo "no fuzz target $name" >&2; status=1; continue; fi
  work="$build/corpus/$name"
  findings="$build/findings/$name"
  mkdir -p "$work" "$findings"
  cp -n "$top/tests/fuzz/corpus/$name"/* "$work"/ 2>/dev/null || true
  cp -n "$top/tests/fuzz/regressions/$name"/* "$work"/ 2>/dev/null || true
  echo "== $name: $seconds s"
  if ! "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=262144 \
       -artifact_prefix="$findings/" -print_final_stats=1 "$work"; then
    echo "== $name found a fault: see $findings" >&2
    status=1
  fi
done
exit $status
