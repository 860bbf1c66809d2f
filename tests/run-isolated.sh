#!/usr/bin/env bash
# Runs one test executable headless, with a private home and runtime folder so
# that tests never see the developer's settings nor each other's.
set -eu
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tavo-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/runtime" "$scratch/config" "$scratch/data" "$scratch/cache"
chmod 0700 "$scratch/runtime"
export HOME="$scratch/home"
export XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_CONFIG_HOME="$scratch/config"
export XDG_DATA_HOME="$scratch/data"
export XDG_CACHE_HOME="$scratch/cache"
export TAVO_TEST_SCRATCH="$scratch"
# No session bus: no test reaches the developer's keyring or desktop. A test
# that wants a bus starts its own (tests/with-secret-service.sh).
export DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/runtime/no-session-bus"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM_OVERRIDE:-offscreen}"
export QT_QUICK_BACKEND=software
export QT_QPA_PLATFORMTHEME=
export LC_ALL=C.UTF-8
# In a sanitizer build (TAVO_SANITIZE): leak detection on, Qt's own exit-time
# plug-in allocations suppressed by name, and a fault ends the test. Fatal
# signals stay with the program's own crash handler (its test sends them).
top=$(cd "$(dirname "$0")/.." && pwd)
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:fast_unwind_on_malloc=0:detect_stack_use_after_return=0:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0}"
# A test may add options of its own (TAVO_ASAN_OPTIONS_EXTRA).
if [ -n "${TAVO_ASAN_OPTIONS_EXTRA:-}" ]; then ASAN_OPTIONS="$ASAN_OPTIONS:$TAVO_ASAN_OPTIONS_EXTRA"; fi
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$top/tests/sanitizers/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# In a ThreadSanitizer build (TAVO_TSAN): a race ends the test; races inside
# Qt's own libraries (built without the sanitizer) are suppressed.
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$top/tests/sanitizers/tsan.supp}"

# A test that hangs is killed by CTest without a word about where it was
# stuck: every TAVO_TEST_STACKS_EVERY seconds (90; 0: never) that it still
# runs, the stacks of its threads go to its output (with gdb, when the
# machine has it). A passing test's output stays hidden, so this only
# speaks when a slow test fails.
every="${TAVO_TEST_STACKS_EVERY:-90}"
if [ "$every" = 0 ] || ! command -v gdb >/dev/null 2>&1; then
    "$@"
    exit $?
fi
# The child and everything it started, parents before children.
descendants() {
    local queue=("$1") p
    while [ ${#queue[@]} -gt 0 ]; do
        p=${queue[0]}
        queue=("${queue[@]:1}")
        echo "$p"
        queue+=($(pgrep -P "$p" 2>/dev/null || true))
    done
}
"$@" <&0 &
child=$!
# Stopped from outside (a time limit), the whole tree stops, not only the
# shell between this script and the test.
trap 'kill -TERM $(descendants "$child") 2>/dev/null || true' TERM INT
(
    waited=0
    while kill -0 "$child" 2>/dev/null; do
        # Not on the test's output: a sleep that outlives this watcher would
        # hold CTest's pipe open, and each test would end a second late.
        sleep 1 </dev/null >/dev/null 2>&1
        waited=$((waited + 1))
        [ $((waited % every)) -eq 0 ] || continue
        # The test programs, not the shells and servers that wrap them.
        for p in $(descendants "$child"); do
            case "$(cat "/proc/$p/comm" 2>/dev/null)" in
                tst_* | bench_* | tavo* | replay_*) ;;
                *) continue ;;
            esac
            echo "run-isolated.sh: $(cat "/proc/$p/comm" 2>/dev/null) ($p) still runs after $waited s; its threads:" >&2
            gdb -p "$p" -batch -nx -ex "thread apply all bt" 2>&1 | grep -E '^(Thread|#)' >&2 || true
        done
    done
) &
watcher=$!
status=0
wait "$child" || status=$?
# A TERM or INT interrupts the first wait: the child gets it and is waited for.
if kill -0 "$child" 2>/dev/null; then
    wait "$child" || status=$?
fi
kill "$watcher" 2>/dev/null || true
wait "$watcher" 2>/dev/null || true
exit "$status"
