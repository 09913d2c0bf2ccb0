#!/bin/sh
# The Chinese README says all that the English one says: the same sections,
# level for level, and the same code, block for block. Its paragraphs are
# each on one line, since a line break between two Chinese characters
# shows as a space on the web. Usage: check_readmes_in_step.sh ENGLISH CHINESE
export LC_ALL=C.UTF-8
english=$1 chinese=$2
# The heading levels, and every line of code (fenced, or indented by four).
outline() {
    awk '/^```/ { fenced = !fenced; print "code: " $0; next }
         fenced { print "code: " $0; next }
         /^    / && (blank || indented) { print "code: " $0; indented = 1; blank = 0; next }
         { indented = 0; blank = ($0 == "") }
         /^#/ { sub(/ .*/, ""); print "heading " $0 }' "$1"
}
status=0
if ! diff -u "$(outline "$english" >/tmp/readme-en.$$ && echo /tmp/readme-en.$$)" \
            "$(outline "$chinese" >/tmp/readme-zh.$$ && echo /tmp/readme-zh.$$)"; then
    echo "the READMEs differ in their sections or code (above: - English, + Chinese)" >&2
    status=1
fi
rm -f /tmp/readme-en.$$ /tmp/readme-zh.$$
# Outside code, no line ends in Chinese and goes on in Chinese on the next.
if awk '/^```/ { fenced = !fenced; previous = ""; next }
        fenced { next }
        { if (previous ~ /[^\x01-\x7F]$/ && $0 ~ /^ *[^\x01-\x7F#|>*-]/) { print FILENAME ":" NR ": " $0; found = 1 }
          previous = $0 }
        END { exit !found }' "$chinese"; then
    echo "a paragraph of the Chinese README is broken across lines (above)" >&2
    status=1
fi
exit $status
