#!/usr/bin/env bash
# Installs what is missing, builds, and starts the client against the embedded
# simulated service. Without a display it runs under a virtual X server.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
build=${BUILD_DIR:-$top/build}
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/ui/tavo" "$@"
fi
export QT_QUICK_BACKEND=${QT_QUICK_BACKEND:-software}
exec xvfb-run -a -s "-screen 0 1280x800x24" "$build/ui/tavo" "$@"
