#!/bin/sh
# Searches longer for a difference between the program's line editing and
# the kernel's: the search that every test run makes for 2000 cases, here
# for as many as asked, from a seed (a new one by default, printed so that
# a difference found can be searched for again). It needs a build with the
# tests, `build` by default.
# Usage: fuzz/search-editing.sh [CASES [SEED [BUILD]]]
cases=${1:-200000}
seed=${2:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}
build=${3:-build}
echo "searching $cases cases from seed $seed"
CHESSBOARD_EDITING_CASES=$cases CHESSBOARD_EDITING_SEED=$seed \
    "$build/tests/terminal_tests" --gtest_filter='LineEditorSearchTest.*'
