#!/bin/sh
# e2e-run.sh WINE_RUN TEMPLATE PROGRAM [ARGS...]
#
# Runs a Windows test program the way a target machine would run the installer: in a Wine
# prefix of its own, copied from TEMPLATE (a fresh prefix, made once under a lock), on a
# virtual display of its own, so that runs cannot see each other's files, registry or mouse.
# The copy shares the large, never-written system libraries with the template through hard
# links (the installer only adds files there) and copies everything else. Both the prefix
# and the display go when the program ends.
set -u
wine_run=$1
template=$(realpath -m "$2")
shift 2
server=/usr/lib/wine/wineserver64
[ -x "$server" ] || server=/usr/lib/wine/wineserver

(
    flock 9
    if [ ! -f "$template/.qv-ready" ]; then
        rm -rf "$template"
        WINEPREFIX=$template WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=;mshtml=" \
            /usr/lib/wine/wine64 wineboot -i </dev/null >/dev/null 2>&1 9>&-
        WINEPREFIX=$template "$server" -w 9>&-
        touch "$template/.qv-ready"
    fi
) 9>"$template.lock"

prefix=$(mktemp -d "$template-run-XXXXXX")
(
    cd "$template" || exit 1
    for entry in * .qv-ready; do
        [ "$entry" = drive_c ] || cp -a "$entry" "$prefix/"
    done
    mkdir -p "$prefix/drive_c/windows"
    for entry in drive_c/* drive_c/windows/*; do
        case $entry in
        drive_c/windows) ;;
        drive_c/windows/system32 | drive_c/windows/syswow64 | drive_c/windows/winsxs) cp -al "$entry" "$prefix/$entry" ;;
        *) cp -a "$entry" "$prefix/$entry" ;;
        esac
    done
) || { echo "e2e-run: cannot copy the template prefix" >&2; exit 1; }

# A display of its own: Xvfb picks a free number and tells it when it is ready (-displayfd),
# which parallel runs cannot race for as they can with xvfb-run -a.
display_file=$prefix.display
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb=$!
tries=0
while [ ! -s "$display_file" ] && [ $tries -lt 300 ]; do sleep 0.1; tries=$((tries + 1)); done
if [ -s "$display_file" ]; then
    DISPLAY=:$(cat "$display_file") XAUTHORITY= QV_WINEPREFIX=$prefix "$wine_run" "$prefix" "$@"
    rc=$?
else
    echo "e2e-run: no virtual display" >&2
    rc=1
fi
WINEPREFIX=$prefix "$server" -k 2>/dev/null
WINEPREFIX=$prefix "$server" -w 2>/dev/null
kill $xvfb 2>/dev/null
wait $xvfb 2>/dev/null
rm -rf "$prefix" "$prefix.lock" "$display_file"
exit $rc
