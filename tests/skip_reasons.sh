#!/bin/sh
# Run by ctest after its tests (CTEST_CUSTOM_POST_TEST, CTestCustom.cmake):
# prints why each test that skipped itself did, as the tests noted it in
# the file LOG (skip_notes.cpp), which ctest alone does not show.
# Usage: skip_reasons.sh LOG
[ -s "$1" ] || exit 0
echo "Why they were skipped:"
sort "$1" | sed 's/^/	/'
