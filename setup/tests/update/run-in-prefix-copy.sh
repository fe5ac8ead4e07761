#!/bin/sh
# run-in-prefix-copy.sh WINE_RUN FOLDER PROGRAM [ARGS...]
# Runs a Windows test program in a Wine prefix of its own, removed afterwards, for tests
# whose program changes the machine (the installation step writes into the system folder
# and the registry) and that must not see what an earlier run left there.
#
# Making a prefix takes 10-30 s, so one is made once in FOLDER/template and each run gets
# a copy (about 0.2 s): the system folder, 630 MB of Wine's libraries that nothing writes
# to, as hard links; everything else (registry files, user profiles, program folders) as
# real copies. New files in the copy's system folder are its own, as its folders are. A
# write into one of the shared files would change the template for every later run: the
# template is checked after each run, and a run that changed it fails and takes it away.
set -u
wine_run=$1
folder=$2
shift 2
template=$folder/template
server=/usr/lib/wine/wineserver64
[ -x "$server" ] || server=/usr/lib/wine/wineserver

stop_server() {
    WINEPREFIX="$1" "$server" -k 2>/dev/null
    WINEPREFIX="$1" "$server" -w 2>/dev/null
}

mkdir -p "$folder"
prefix=$(mktemp -d "$folder/prefix.XXXXXX") || exit 1
(
    flock 9
    if [ ! -f "$template/.qv-template" ]; then
        rm -rf "$template" "$template.lock"
        # wine-run makes the prefix as every test prefix is made; its server is
        # stopped, which writes the registry files, before anything is copied.
        QV_WINEPREFIX="$template" "$wine_run" "$template" cmd.exe /c exit </dev/null >/dev/null 2>&1 9>&-
        stop_server "$template" 9>&-
        rm -f "$template.lock"
        touch "$template/.qv-template"
    fi
    mkdir -p "$prefix/drive_c/windows"
    cp -al "$template/drive_c/windows/system32" "$prefix/drive_c/windows/"
    for entry in "$template"/drive_c/windows/* "$template"/drive_c/windows/.[!.]*; do
        [ -e "$entry" ] && [ "${entry##*/}" != system32 ] && cp -a "$entry" "$prefix/drive_c/windows/"
    done
    for entry in "$template"/drive_c/* "$template"/drive_c/.[!.]*; do
        [ -e "$entry" ] && [ "${entry##*/}" != windows ] && cp -a "$entry" "$prefix/drive_c/"
    done
    for entry in "$template"/* "$template"/.[!.]*; do
        [ -e "$entry" ] && [ "${entry##*/}" != drive_c ] && cp -a "$entry" "$prefix/"
    done
) 9>"$folder/copy.lock"

QV_WINEPREFIX="$prefix" "$wine_run" "$prefix" "$@"
rc=$?
stop_server "$prefix"
rm -rf "$prefix" "$prefix.lock"

changed=$(find "$template" -newer "$template/.qv-template" -type f | head -5)
if [ -n "$changed" ]; then
    echo "run-in-prefix-copy: the run wrote into files it shares with the template:" >&2
    echo "$changed" >&2
    rm -rf "$template"
    rc=1
fi
exit $rc
