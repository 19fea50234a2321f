#!/usr/bin/env bash
# The build's program-folder step over a folder the operator has worked in: every file they changed
# stays as they left it, even when the repository's copy is newer; a file they deleted comes back;
# the program's texts follow the repository.
#   ProgramFolderTest.sh <cmake> <source folder>
set -euo pipefail
cmake=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
program=$work/program
assemble() { "$cmake" -DDIST="$source/dist" -DPROGRAM="$program" -P "$source/cmake/ProgramFolder.cmake"; }
failed=0
fail() { echo "FAIL: $*"; failed=1; }

assemble
mapfile -t shipped < <(cd "$source/dist" && find . -type f | sed 's|^\./||' | sort)
for file in "${shipped[@]}"; do
  cmp -s "$source/dist/$file" "$program/$file" || fail "$file was not put in place"
done

# The operator's edits, dated long before the repository's copies.
for file in "${shipped[@]}"; do
  printf 'edited by the operator\n' >>"$program/$file"
  touch -d '2000-01-01' "$program/$file"
  mkdir -p "$(dirname "$work/edited/$file")"
  cp "$program/$file" "$work/edited/$file"
done
deleted=Alarm/127.0.0.1-admin.valarm
rm "$program/$deleted"
assemble

for file in "${shipped[@]}"; do
  case $file in
    "$deleted") cmp -s "$source/dist/$file" "$program/$file" || fail "$file, deleted, did not come back" ;;
    Language/*) cmp -s "$source/dist/$file" "$program/$file" || fail "$file did not follow the repository" ;;
    *) cmp -s "$work/edited/$file" "$program/$file" || fail "$file was replaced" ;;
  esac
done
[[ $failed -eq 0 ]] && echo "program folder: ${#shipped[@]} shipped files, the operator's edits kept"
exit $failed
