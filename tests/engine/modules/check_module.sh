#!/usr/bin/env bash
# check_module.sh NM LIB [DEPS...]: fails when the library LIB calls an engine function that neither it
# nor one of DEPS defines.
set -euo pipefail
nm=$1 lib=$2
shift 2
engine_names() { grep -E '^[0-9a-f ]+ [A-Za-z] engine::' | sed -E 's/^[0-9a-f ]+ [A-Za-z] //' | LC_ALL=C sort -u; }
needed=$("$nm" -C --undefined-only "$lib" | engine_names)
defined=$("$nm" -C --defined-only "$lib" "$@" 2>/dev/null | engine_names)
missing=$(LC_ALL=C comm -23 <(echo "$needed") <(echo "$defined") | sed '/^$/d')
if [[ -n "$missing" ]]; then
    echo "$(basename "$lib") calls engine functions outside its declared modules:"
    echo "$missing" | sed 's/^/  /'
    exit 1
fi
echo "$(basename "$lib"): $(echo "$needed" | sed '/^$/d' | wc -l) engine functions called, all within its modules"
