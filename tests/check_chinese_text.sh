#!/bin/sh
# Reads Chinese text as a reader sees it (a manual page rendered, a help
# text) and fails where it is not set as Chinese is: a space between two
# Chinese characters or after closing punctuation (a line break in a source,
# rendered as a space), or a line that starts with punctuation that belongs
# to the line before. Names the lines.
export LC_ALL=C.UTF-8
if grep -nP '[\p{Han}，。、；：！？）」]\x20+[\p{Han}（「]|^\s*[，。、；：！？）」]'; then
    echo "Chinese text set with stray spaces or with punctuation at a line's start (above)" >&2
    exit 1
fi
exit 0
