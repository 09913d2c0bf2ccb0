#!/bin/sh
# Run by ctest around its tests (CTestCustom.cmake), for the reasons the
# tests that skip themselves note in the file NOTES (skip_notes.cpp),
# which ctest alone does not show. Usage: skip_reasons.sh start|report NOTES
#   start   before the tests: no notes yet
#   report  after them: each skipped test's name and reason
# A ctest that a test runs to list the tests (CHESSBOARD_LISTING_TESTS
# set) leaves the notes of the run around it alone.
[ -z "$CHESSBOARD_LISTING_TESTS" ] || exit 0
case $1 in
    start) rm -f "$2" ;;
    report)
        [ -s "$2" ] || exit 0
        echo "Why they were skipped:"
        sort "$2" | sed 's/^/	/'
        ;;
esac
