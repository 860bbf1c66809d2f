#!/usr/bin/env bash
# Checks the C++ lines a change touches against .clang-format, and every QML
# document with qmllint. The change is what differs from the merge base with
# the branch named by FORMAT_BASE (default: main; the previous commit when
# there is no such branch, or when HEAD is that branch itself, as in a clone
# of main). Prints what to fix and fails when something is off.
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
if command -v git-clang-format >/dev/null; then
  out=$(git clang-format --diff --extensions cpp,h "$base" -- ui platform tests bench tools 2>&1 || true)
  if [ -n "$out" ] && ! grep -qE "^(no modified files to format|clang-format did not modify any files)" <<<"$out"; then
    echo "C++ layout differs from .clang-format in changed lines (fix with: git clang-format $base):"
    echo "$out"
    status=1
  fi
else
  echo "git-clang-format not found (package clang-format): C++ layout not checked"
fi

if command -v qmllint >/dev/null; then
  while IFS= read -r document; do
    if ! qmllint "$document"; then
      echo "qmllint: $document"
      status=1
    fi
  done < <(git ls-files '*.qml')
else
  echo "qmllint not found (package qtdeclarative5-dev-tools): QML not checked"
fi
exit $status
