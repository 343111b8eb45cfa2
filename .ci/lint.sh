#!/bin/bash
# CI: the checks that need no build, run first because they take seconds:
# every C++ file as the project's .clang-format writes it, and every shell
# script (found by its name or its #! line) clean under shellcheck.
set -euo pipefail
cd "$(dirname "$0")/.."

timeout 900 scripts/deps.sh lint

# The clone may belong to another user than the one running CI.
files=$(git -c safe.directory="$PWD" ls-files)

mapfile -t cpp < <(grep -E '\.(cpp|h|h\.in)$' <<<"$files")
[ "${#cpp[@]}" -gt 0 ] || { echo "lint.sh: no C++ files found" >&2; exit 1; }
clang-format --dry-run -Werror "${cpp[@]}"
echo "lint.sh: ${#cpp[@]} C++ files formatted as .clang-format says"

scripts=()
while read -r f; do
    case "$f" in
    *.sh) scripts+=("$f") ;;
    *) if head -n 1 "$f" | grep -Eq '^#!.*[/ ](ba|da)?sh( |$)'; then
           scripts+=("$f")
       fi ;;
    esac
done <<<"$files"
[ "${#scripts[@]}" -gt 0 ] || { echo "lint.sh: no scripts found" >&2; exit 1; }
shellcheck "${scripts[@]}"
echo "lint.sh: ${#scripts[@]} shell scripts clean under shellcheck"
