#!/usr/bin/env bash
# The layering rule, checked over the sources: nothing below app/ includes a header of app/, and
# platform/ includes none of the system's folders. The one exception: the simulated device site
# (platform/corvex/sim and its tests) fills the program's organisation node classes, model/FL*.h.
# Prints each offending line and fails when there is one.
set -uo pipefail
cd "${1:-$(dirname "$0")/..}"

system_folders='model|app|skin|devices|live|playback|alarm|tvwall|users|networkComponent|res|tools'
lower_folders=(platform model skin devices live playback alarm tvwall users networkComponent)
failed=0

# Headers of app/ by their bare names, as app's own include directory would find them.
declare -A app_header
for header in app/*.h; do
    app_header[${header#app/}]=1
done

include_pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)"'
while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest#*:}
    [[ "$line" =~ $include_pattern ]] || continue
    header=${BASH_REMATCH[1]}
    dir=${file%/*}
    offence=
    if [[ "$header" =~ ^(\.\./)*app/ ]]; then
        offence="a header of app/"
    elif [[ "$header" != */* && -n "${app_header[$header]:-}" && ! -e "$dir/$header" && ! -e "$dir/../$header" ]]; then
        offence="a header of app/"
    elif [[ "$file" == platform/* && "$header" =~ ^(\.\./)*($system_folders)/ ]]; then
        offence="platform/ includes the system's code"
        if [[ "$file" == platform/corvex/sim/* || "$file" == platform/corvex/tests/site/* ]] &&
            [[ "$header" =~ ^model/FL[A-Za-z]*\.h$ ]]; then
            offence=
        fi
    fi
    if [ -n "$offence" ]; then
        echo "layering: $file:${rest%%:*}: $header ($offence)"
        failed=1
    fi
done < <(for folder in "${lower_folders[@]}"; do
    [ -d "$folder" ] && grep -rnHE --include='*.h' --include='*.cpp' --include='*.c' "$include_pattern" "$folder"
done)

exit $failed
