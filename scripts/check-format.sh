#!/usr/bin/env bash
# Checks that every C++ file of the tree (src, tests, tools, bench, fuzz; *.cpp and *.h) is laid
# out as .clang-format says. Lists the files that are not and ends with the command that formats
# them; exits 1 then. Called by ./test.sh before the builds.
# The files are the ones git tracks; without git (or outside a clone) they are found on disk.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null 2>&1; then
  echo "ERROR: clang-format is not installed (scripts/deps.sh installs it)."
  exit 1
fi
if [ ! -f .clang-format ]; then
  echo "ERROR: .clang-format is missing from the top folder."
  exit 1
fi

if command -v git >/dev/null 2>&1 && git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- src tests tools bench fuzz | grep -E '\.(cpp|h)$')
  fix="clang-format -i \$(git ls-files -- src tests tools bench fuzz | grep -E '\\.(cpp|h)\$')"
else
  mapfile -t files < <(find src tests tools bench fuzz -name '*.cpp' -o -name '*.h' | sort)
  fix="clang-format -i \$(find src tests tools bench fuzz -name '*.cpp' -o -name '*.h')"
fi
present=()
for f in "${files[@]}"; do
  [ -f "$f" ] && present+=("$f")  # a tracked file may be deleted in the working tree
done
files=("${present[@]}")

if [ ${#files[@]} -eq 0 ]; then
  echo "ERROR: no C++ files found under src, tests, tools, bench, fuzz."
  exit 1
fi

if out=$(clang-format --style=file --dry-run --Werror --ferror-limit=1 "${files[@]}" 2>&1); then
  echo "Format: all ${#files[@]} C++ files follow .clang-format" \
    "($(clang-format --version | grep -o 'version [0-9.]*'))."
  exit 0
fi
mapfile -t unformatted < <(printf '%s\n' "$out" |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
if [ ${#unformatted[@]} -eq 0 ]; then  # clang-format itself failed (a file or the config)
  printf '%s\n' "$out"
  echo "ERROR: clang-format could not check the C++ files."
  exit 1
fi
printf 'not formatted: %s\n' "${unformatted[@]}"
echo "ERROR: ${#unformatted[@]} of ${#files[@]} C++ files are not formatted; fix with: $fix"
exit 1
