#!/usr/bin/env bash
# Builds with AddressSanitizer, UndefinedBehaviorSanitizer and leak detection
# (CMake option TAVO_SANITIZE) into ${BUILD_DIR:-build-asan} and runs tests.
#
#   scripts/sanitize.sh            the whole suite (by hand: 19 min of build
#                                  with two cores, cold cache, plus 5.6 min of run)
#   scripts/sanitize.sh --ci       what CI runs: the parsers' library's tests
#                                  and the replays of its parsers
#   scripts/sanitize.sh --platform the platform libraries' tests (files,
#                                  credentials, the service) and the parser
#                                  replays they hold: by hand before a resolve
#   scripts/sanitize.sh --thread   ThreadSanitizer (CMake option TAVO_TSAN)
#                                  into ${BUILD_DIR:-build-tsan}: the
#                                  screen-sharing library and its tests (the
#                                  futures' stress test among them); more
#                                  test names may follow as ctest -R patterns
#
# tests/run-isolated.sh sets the sanitizers' options; Qt's own exit-time
# allocations are suppressed in tests/sanitizers/lsan.supp.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc)}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
if [ "${1:-}" = "--thread" ]; then
  shift
  build=${BUILD_DIR:-$top/build-tsan}
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVO_TSAN=ON >/dev/null
  [ "${CONFIGURE_ONLY:-}" = 1 ] && exit 0
  cd "$build"
  cmake --build . -j "$jobs" --target tst_brev_future tst_brev_sources
  pattern='^tst_brev_'
  for extra in "$@"; do pattern="$pattern|$extra"; done
  TAVO_TSAN=1 ctest --output-on-failure -j "$jobs" -R "$pattern"
  exit
fi
build=${BUILD_DIR:-$top/build-asan}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVO_SANITIZE=ON >/dev/null
cd "$build"
if [ "${1:-}" = "--ci" ]; then
  shift
  # CI's share: the parsers' library, which every file and message from
  # outside goes through first; a few minutes on two cores.
  cmake --build . -j "$jobs" --target sanitizer_ci
  ctest --output-on-failure -j "$jobs" -R '^(tst_hyl_|fuzz_replay_(sip_uri|xml|function_name|ini_file)$)' "$@"
elif [ "${1:-}" = "--platform" ]; then
  shift
  cmake --build . -j "$jobs" --target sanitizer_platform
  # Left out here: the sound playback, the XMPP back end's tests against a
  # real server, its files, cards, rooms, archive, photos, files through the
  # server's share, messages and choice of server, and the directory's tests
  # against a real slapd (every sign-in of them takes
  # about 11 s under the sanitizers, minutes in all), and the contact list's
  # slice tables (their model checks over thousands of rows take minutes
  # under the sanitizers against 4 s without); they run in the plain suite
  # and by hand without an option. The hostile-server test runs here (half a
  # minute: it takes the allocations' stacks the fast way).
  ctest --output-on-failure -j "$jobs" \
    -R '^(tst_hyl_|tst_vyx_|fuzz_replay_(sip_uri|xml|function_name|configuration|ini_file|scenario)$)' \
    -E '_playback$|^tst_vyx_xmpp_(backend|files_cards|rooms|archive|photos|http_files|messages|server_choice)$|^tst_vyx_ldap_(directory|session)$|^tst_vyx_contact_list_slices$' "$@"
else
  cmake --build . -j "$jobs"
  ctest --output-on-failure -j "$jobs" "$@"
fi
