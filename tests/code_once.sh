#!/bin/sh
# Fails when a function of limdet's own code is defined in more than one of
# the files loaded into one process: the program, the validation window's
# plugin and the floors' shared libraries; limdet-calc, its archive module
# and the floors that module loads. A floor linked into the plugin beside
# the program would bring a second dialog seam, error guard and core; the
# tests would then drive one copy and the window use another.
#   code_once.sh FILE... [-- FILE...]...    (the files of each process between --)
set -eu
check() {
    for file in "$@"; do
        nm -C --defined-only "$file" | awk -v file="$(basename "$file")" '
            $2 ~ /^[Tt]$/ { name = $0; sub(/^[0-9a-f]+ [Tt] /, "", name); if (name ~ /^limdet::/) print file "\t" name }'
    done | sort -u | awk -F '\t' '
        { count[$2]++; files[$2] = files[$2] " " $1 }
        END {
            faults = 0
            for (name in count) if (count[name] > 1) { print "defined in" files[name] ": " name; faults++ }
            if (faults) { print faults " functions are defined more than once"; exit 1 }
        }'
}
status=0
group=""
for argument in "$@"; do
    if [ "$argument" = "--" ]; then
        # shellcheck disable=SC2086
        check $group || status=1
        group=""
    else
        group="$group $argument"
    fi
done
# shellcheck disable=SC2086
[ -z "$group" ] || check $group || status=1
exit $status
