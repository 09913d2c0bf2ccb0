#!/bin/sh
# Starts one persistent Wine server for all the test runs of the Windows
# program, in WINEPREFIX (made here if need be). The first program after
# the server starts Wine's services with its own standard streams: they must
# not be a test's pipes, which would then never close.
# usage: start_wine.sh WINE WINESERVER
set -e
wine=$1 wineserver=$2
mkdir -p "${WINEPREFIX:-$HOME/.wine}"
"$wine" wineboot --init </dev/null >/dev/null 2>&1
"$wineserver" --wait
"$wineserver" --persistent </dev/null >/dev/null 2>&1
"$wine" wineboot </dev/null >/dev/null 2>&1
