#!/bin/sh
# Renders the Chinese manual page as groff does at a terminal of a width,
# with groff's Chinese macros (as man loads them in a Chinese locale) or
# without (plain groff, and the converters that call it), and fails on a
# warning or where the text is not set as Chinese is.
# Usage: check_chinese_manual_page.sh GROFF PAGE COLUMNS [MACROS]
groff=$1 page=$2 width=$3 macros=$4
warnings=$(mktemp) || exit 1
trap 'rm -f "$warnings"' EXIT
# $macros is empty or one option.
# shellcheck disable=SC2086
text=$(LC_ALL=C.UTF-8 "$groff" -Kutf8 -Tutf8 -man $macros -ww -rLL="$width"n -P-cbou "$page" 2>"$warnings") || exit 1
if [ -s "$warnings" ]; then
    cat "$warnings" >&2
    exit 1
fi
printf '%s\n' "$text" | sh "$(dirname "$0")/check_chinese_text.sh" "$width"
