#!/usr/bin/env bash
# Start-up cost: one whole run of chessboard (choice "1", output thrown away)
# against a C program that writes the same bytes in one write call. Prints
# the ratio of the median times; the goal is at most 1.15.
#
# usage: bench/startup.sh [RUNS]     (default 2000 runs of each)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-2000}
build=build-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target chessboard >/dev/null

printf '1\n' >"$work/input"
"$build/chessboard" <"$work/input" >"$work/output"
# The reference writes exactly what the program wrote.
{
    printf 'static const char bytes[] = "'
    od -An -v -tx1 "$work/output" | tr -d ' \n' | sed 's/../\\x&/g'
    printf '";\n'
} >"$work/bytes.h"
cc -O2 -I"$work" -o "$work/reference" bench/write_once.c
cc -O2 -o "$work/alternate" bench/alternate.c

"$work/alternate" "$runs" "$work/input" "$build/chessboard" "$work/reference"
