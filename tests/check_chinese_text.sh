#!/bin/sh
# Reads Chinese text as a reader sees it (a manual page rendered, a help
# text) and fails where it is not set as Chinese is: a space between two
# Chinese characters or after closing punctuation (a line break in a source,
# rendered as a space); a line that starts with punctuation that belongs to
# the line before, or ends with punctuation that belongs to the next; a
# number at a line's end whose measure word starts the next line. With a
# width (check_chinese_text.sh COLUMNS), a line wider than that fails too.
# Names the lines.
export LC_ALL=C.UTF-8
width=$1
text=$(cat)
status=0
fail() {
    echo "$1 (above)" >&2
    status=1
}
if printf '%s\n' "$text" | grep -nP '[\p{Han}，。、；：！？）」”]\x20+[\p{Han}（「“]|^\s*[，。、；：！？）」”]|[（「“]$'; then
    fail "Chinese text set with stray spaces, or with punctuation at the wrong end of a line"
fi
# Each line beside the one before it, joined by a tab.
if printf '%s\n' "$text" | awk 'NR > 1 { print NR - 1 ": " previous "\t" $0 } { previous = $0 }' |
    grep -P '(^|[^\w.-])\d+\t\s*\p{Han}'; then
    fail "a number split from its measure word"
fi
if [ -n "$width" ]; then
    wide=$(printf '%s\n' "$text" | while IFS= read -r line; do
        [ "$(printf '%s' "$line" | wc -L)" -le "$width" ] || printf '%s\n' "$line"
    done)
    if [ -n "$wide" ]; then
        printf '%s\n' "$wide"
        fail "lines wider than $width columns"
    fi
fi
exit $status
