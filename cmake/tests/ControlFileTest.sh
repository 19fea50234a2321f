#!/usr/bin/env bash
# A control file holds none of the libraries it takes from the program that loads it: a definition
# of its own would be a second copy, bound half to the program's and half to itself.
#   ControlFileTest.sh <control file> <library archive>...
set -euo pipefail
control=$1
shift
strong() { nm -g --defined-only "$@" 2>/dev/null | awk 'NF == 3 && $2 ~ /^[TDBR]$/ { print $3 }' | sort -u; }
twice=$(comm -12 <(strong "$control") <(strong "$@"))
if [[ -n "$twice" ]]; then
  echo "FAIL: $control defines $(wc -l <<<"$twice") symbols of the libraries it takes from the program, such as:"
  head -5 <<<"$twice" | c++filt
  exit 1
fi
