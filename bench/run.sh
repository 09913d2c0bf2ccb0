#!/usr/bin/env bash
# How fast chessboard is, with its output thrown away, measured by turns
# against two others:
#   - one run choosing "1", against the floor (a C program that writes the
#     same bytes in one call; goal: at most 1.05 times) and against the peer
#     (bench/peer.c, the same job with plain C stdio; goal: faster);
#   - a flood of a million off-menu lines, then "6", against the peer (goal:
#     at most 0.6 times, with memory as flat as for one run);
#   - where GNU time is at hand (Debian: time), the peak resident memory of
#     one run and of the flood (goal: flat, bounded by the fixed buffers
#     whatever the length of the input);
#   - where strace and script are at hand, the write calls of one run at a
#     UTF-8 terminal (goal: at most 4).
# Both programs' outputs are checked to be the same bytes first.
#
# usage: bench/run.sh [RUNS]     (default 2000 runs of one run, RUNS/100 of the flood)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-2000}
build=build-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target chessboard >/dev/null
cc -O2 -o "$work/peer" bench/peer.c
cc -O2 -o "$work/compare" bench/compare.c

printf '1\n' >"$work/one"
awk 'BEGIN { for (i = 0; i < 1000000; ++i) print 7 }' >"$work/flood"
printf '6\n' >>"$work/flood"
for input in one flood; do
    "$build/chessboard" <"$work/$input" >"$work/$input.out"
    "$work/peer" <"$work/$input" | cmp - "$work/$input.out"
done

# The floor writes exactly what the program wrote.
{
    printf 'static const char bytes[] = "'
    od -An -v -tx1 "$work/one.out" | tr -d ' \n' | sed 's/../\\x&/g'
    printf '";\n'
} >"$work/bytes.h"
cc -O2 -I"$work" -o "$work/floor" bench/write_once.c

echo "one run, $runs times each:"
"$work/compare" "$runs" "$work/one" "$build/chessboard" "$work/floor" "$work/peer"
echo "a million off-menu lines, $((runs / 100 > 0 ? runs / 100 : 1)) times each:"
"$work/compare" "$((runs / 100 > 0 ? runs / 100 : 1))" "$work/flood" "$build/chessboard" "$work/peer"

if [ -x /usr/bin/time ]; then
    for input in one flood; do
        /usr/bin/time -f "peak resident memory, $input: %M KB (as GNU time reports it)" \
            "$build/chessboard" <"$work/$input" >/dev/null
    done
fi

if command -v strace >/dev/null && command -v script >/dev/null; then
    LC_ALL=C.UTF-8 TERM=xterm script -qec \
        "strace -o '$work/trace' -e trace=write '$build/chessboard' <'$work/one'" /dev/null >/dev/null
    echo "write calls of one run at a UTF-8 terminal: $(grep -c '^write(1,' "$work/trace")"
fi
