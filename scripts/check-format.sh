#!/usr/bin/env bash
# Fails, naming the files, when a C++ source or header differs from the repository's
# .clang-format style. Runs alone in a couple of seconds; `clang-format -i <file>...` mends.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

if ! command -v clang-format >/dev/null; then
  echo "check-format: clang-format is missing (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

list_sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -- '*.cpp' '*.h'
  else
    # A copy without git: every source outside the build directories.
    find . \( -path ./build -o -path './build-*' -o -path ./out -o -path ./.git \) -prune \
      -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0
  fi
}

# One clang-format process for the whole tree (one per file takes a minute and more); its
# diagnostics start with the file name, which is all we report.
report=$(list_sources | xargs -0 -r clang-format --dry-run --Werror 2>&1 >/dev/null || true)
unformatted=$(printf '%s\n' "$report" | sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
problems=$(printf '%s\n' "$report" | grep -v -- '-Wclang-format-violations' | grep ': error: ' || true)

if [ -n "$problems" ]; then
  printf 'check-format: clang-format failed:\n%s\n' "$problems" >&2
  exit 1
fi
if [ -n "$unformatted" ]; then
  echo "check-format: these files differ from .clang-format:" >&2
  printf '%s\n' "$unformatted" | sed 's/^/  /' >&2
  echo "mend with: clang-format -i <file>..." >&2
  exit 1
fi
echo "check-format: every C++ source and header is formatted"
