#!/usr/bin/env bash
# Formats every C++ file of the project (ui, platform, tests, bench, tools)
# with .clang-format, in place: the one formatting commit of the whole tree,
# after which scripts/check-format.sh holds each changed file to it.
# CLANG_FORMAT names the formatter (default: clang-format-14, else
# clang-format).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
formatter=${CLANG_FORMAT:-}
if [ -z "$formatter" ]; then
  for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null; then
      formatter=$candidate
      break
    fi
  done
fi
if [ -z "$formatter" ] || ! command -v "$formatter" >/dev/null; then
  echo "clang-format not found (package clang-format)" >&2
  exit 1
fi
git ls-files -z -- 'ui/*.cpp' 'ui/*.h' 'platform/*.cpp' 'platform/*.h' 'tests/*.cpp' 'tests/*.h' \
  'bench/*.cpp' 'bench/*.h' 'tools/*.cpp' 'tools/*.h' | xargs -0 -r "$formatter" -i --style=file
