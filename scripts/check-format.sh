#!/usr/bin/env bash
# Checks every C++ file a change touches, whole, against .clang-format, and
# every QML document with qmllint. The change is what differs from the merge
# base with the branch named by FORMAT_BASE (default: main; the previous
# commit when there is no such branch, or when HEAD is that branch itself, as
# in a clone of main), uncommitted edits included. Prints what to fix and
# fails when something is off, and when a tool it needs is missing (a check
# that cannot run does not pass). CLANG_FORMAT names the formatter (default:
# clang-format-14, else clang-format).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
status=0

base_branch=${FORMAT_BASE:-main}
if git rev-parse -q --verify "$base_branch" >/dev/null; then
  base=$(git merge-base HEAD "$base_branch")
  if [ "$base" = "$(git rev-parse HEAD)" ]; then
    base=$(git rev-parse -q --verify HEAD~1 || git rev-parse HEAD)
  fi
else
  base=$(git rev-parse -q --verify HEAD~1 || git rev-parse HEAD)
fi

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
  echo "clang-format not found (package clang-format): the C++ layout cannot be checked"
  status=1
else
  while IFS= read -r file; do
    [ -f "$file" ] || continue
    if ! out=$(diff -u --label "$file" --label "$file (formatted)" "$file" <("$formatter" --style=file "$file")); then
      echo "C++ layout of $file differs from .clang-format (fix with: $formatter -i --style=file $file):"
      echo "$out"
      status=1
    fi
  done < <(git diff --name-only --diff-filter=ACMR "$base" -- ui platform tests bench tools |
             grep -E '\.(cpp|h)$' || true)
fi

if command -v qmllint >/dev/null; then
  while IFS= read -r document; do
    if ! qmllint "$document"; then
      echo "qmllint: $document"
      status=1
    fi
  done < <(git ls-files '*.qml')
else
  echo "qmllint not found (package qtdeclarative5-dev-tools): the QML documents cannot be checked"
  status=1
fi
exit $status
