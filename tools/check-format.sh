#!/usr/bin/env bash
# Holds the lines a change touches to .clang-format (platform/ has its own); code the change does
# not touch is never reformatted. The change is the working tree against a base: VELA_FORMAT_BASE
# when set, otherwise the commit where this branch left main. On main itself (a clean clone of it,
# as CI has) the base is HEAD, so only uncommitted edits are looked at.
# Prints the diff clang-format wants and fails when there is one; with --fix, applies it instead.
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=$(command -v clang-format-diff || command -v clang-format-diff-14 || true)
if [[ -z "$formatter" ]] || ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "format: clang-format-diff or the git checkout is missing; not checked"
  exit 0
fi

base=${VELA_FORMAT_BASE:-}
if [[ -z "$base" ]]; then
  base=HEAD
  for ref in main origin/main; do
    if git rev-parse --verify -q "$ref^{commit}" >/dev/null; then
      base=$(git merge-base HEAD "$ref" 2>/dev/null || echo HEAD)
      break
    fi
  done
fi
if ! git rev-parse --verify -q "$base^{commit}" >/dev/null; then
  echo "format: base $base does not exist; not checked"
  exit 0
fi

sources=(alarm app devices live model networkComponent platform playback res skin tools tvwall users)
existing=()
for folder in "${sources[@]}"; do
  [[ -d "$folder" ]] && existing+=("$folder")
done

# Renamed files count only with the lines their move changed.
changes() {
  git diff -U0 -M --no-color "$base" -- "${existing[@]}"
}
if [[ "${1:-}" == "--fix" ]]; then
  changes | "$formatter" -p1 -i -regex '.*\.(cpp|h)'
  exit 0
fi
wanted=$(changes | "$formatter" -p1 -regex '.*\.(cpp|h)' 2>&1 || true)
if [[ -n "$wanted" ]]; then
  echo "$wanted"
  echo "format: the changed lines above do not follow .clang-format (tools/check-format.sh --fix applies it)"
  exit 1
fi
exit 0
