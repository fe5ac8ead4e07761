#!/bin/sh
# run-in-prefix-copy.sh WINE_RUN TEMPLATE PREFIX BESIDE PROGRAM [ARGS...]
#
# Runs a Windows test program in a throw-away Wine prefix, removed afterwards. A fresh
# prefix takes 10-20 s to make; a copy of a template prefix made once takes well under a
# second: drive_c as hard links, the registry files as real copies. BESIDE is "with-files"
# to run the program from a folder that also holds data.ini and fondo.jpg, "bare" for a
# folder with the program alone.
#
# The hard links are safe as long as the program only creates, replaces and deletes files
# of the template (never writes into one in place): files of the template that changed
# are reported, and the template is dropped so that the next run makes a new one.
set -u
wine_run=$1
template=$2
prefix=$3
beside=$4
program=$5
shift 5

WINE=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver64
[ -x "$server" ] || server=/usr/lib/wine/wineserver
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=;mshtml="
export WINEARCH=win64

make_template() {
    rm -rf "$template"
    WINEPREFIX="$template" "$WINE" wineboot -i </dev/null >/dev/null 2>&1
    WINEPREFIX="$template" "$server" -w
    touch "$template/.qv-template"
}

rm -rf "$prefix" "$prefix.lock"
(
    flock 9
    [ -f "$template/.qv-template" ] || make_template 9>&-
    mkdir -p "$prefix"
    cp -al "$template/drive_c" "$prefix/"
    cp -a "$template/dosdevices" "$template/.update-timestamp" "$template"/*.reg "$prefix/"
) 9>"$template.lock"
touch "$prefix/.qv-ready" # wine-run: the prefix is made

folder="$prefix/drive_c/qvtest"
mkdir -p "$folder"
cp "$program" "$folder/"
if [ "$beside" = with-files ]; then
    printf '[Data]\r\nServer=127.0.0.1\r\n' >"$folder/data.ini"
    printf '\377\330\377\340\000\020JFIF\000\001 background\r\n' >"$folder/fondo.jpg"
fi

QV_WINEPREFIX="$prefix" "$wine_run" "$prefix" "$folder/$(basename "$program")" "$@"
rc=$?

WINEPREFIX="$prefix" "$server" -k 2>/dev/null
WINEPREFIX="$prefix" "$server" -w 2>/dev/null
changed=$(find "$template/drive_c" -newer "$template/.qv-template" ! -type d | head -5)
if [ -n "$changed" ]; then
    echo "run-in-prefix-copy: files of the template were written in place; it is dropped:" >&2
    echo "$changed" >&2
    (flock 9 && rm -rf "$template") 9>"$template.lock"
    rc=1
fi
rm -rf "$prefix" "$prefix.lock"
exit $rc
