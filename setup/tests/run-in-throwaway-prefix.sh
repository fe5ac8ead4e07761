#!/bin/sh
# run-in-throwaway-prefix.sh WINE_RUN PREFIX PROGRAM [ARGS...]
# Runs a Windows test program in a Wine prefix of its own, then removes the prefix,
# so that what the test installs (services) leaves no trace.
set -u
wine_run=$1
prefix=$2
shift 2
rm -rf "$prefix" "$prefix.lock"
QV_WINEPREFIX="$prefix" "$wine_run" "$prefix" "$@"
rc=$?
server=/usr/lib/wine/wineserver64
[ -x "$server" ] || server=/usr/lib/wine/wineserver
WINEPREFIX="$prefix" "$server" -k 2>/dev/null
WINEPREFIX="$prefix" "$server" -w 2>/dev/null
rm -rf "$prefix" "$prefix.lock"
exit $rc
