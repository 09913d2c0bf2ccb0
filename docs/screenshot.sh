#!/usr/bin/env bash
# Makes docs/screenshot.png again: a real run of a fresh build in xterm,
# after choosing Yellow. Needs, from Debian: xvfb xterm fonts-dejavu-core
# fonts-wqy-zenhei xdotool imagemagick.
#
# usage: docs/screenshot.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-screenshot
display=:57
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target chessboard >/dev/null

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp &
xvfb=$!
trap 'kill $xvfb $xterm 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# A Latin monospace font, with the CJK one for wide characters: a CJK font
# as the main font spreads ASCII over two columns.
LANG=C.UTF-8 PATH="$PWD/$build:$PATH" PS1='$ ' \
    xterm -title chessboard -geometry 44x20 -fa 'DejaVu Sans Mono' -fd 'WenQuanYi Zen Hei Mono' -fs 13 \
    -bg white -fg black -xrm 'XTerm*cursorBlink: false' -e bash --norc --noprofile &
xterm=$!
window=""
for _ in $(seq 50); do
    window=$(xdotool search --sync --name '^chessboard$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.1
done
# xterm ignores keys sent to a window that is not focused.
xdotool windowfocus --sync "$window"
sleep 0.5
xdotool type --delay 60 'chessboard'
xdotool key Return
sleep 0.5
xdotool type --delay 60 '1'
xdotool key Return
sleep 1
import -window "$window" -strip -colors 64 docs/screenshot.png
echo "docs/screenshot.png: $(wc -c <docs/screenshot.png) bytes"
