#!/usr/bin/env bash
# Fails when a unit of a layer includes a header of a layer its target does not name, or when a
# layer names one declared above it. The layers, their folders and what each uses are read from the
# caromble_layer declarations in CMakeLists.txt (bottom first).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

declare -A layer_of_folder=()
declare -A uses=()
declare -A declared=()
status=0

while read -r line; do
    line="${line#caromble_layer(}"
    line="${line%)}"
    read -r -a words <<<"$line"
    name="${words[0]}"
    section=""
    allowed=" $name "
    for word in "${words[@]:1}"; do
        case "$word" in
            FOLDERS | USES | EXTERNAL | EXCLUDE) section="$word" ;;
            *)
                if [[ "$section" == FOLDERS ]]; then
                    layer_of_folder["$word"]="$name"
                elif [[ "$section" == USES ]]; then
                    if [[ -z "${declared[$word]:-}" ]]; then
                        echo "CMakeLists.txt: $name uses $word, which is not declared below it" >&2
                        status=1
                    fi
                    allowed+="$word "
                fi
                ;;
        esac
    done
    uses["$name"]="$allowed"
    declared["$name"]=1
done < <(grep -E '^caromble_layer\(' CMakeLists.txt)

for folder in "${!layer_of_folder[@]}"; do
    layer="${layer_of_folder[$folder]}"
    for file in "$folder"/*.cpp "$folder"/*.h; do
        [[ -e "$file" ]] || continue
        while IFS= read -r header; do
            target_layer="${layer_of_folder[$(dirname "$header")]:-}"
            if [[ -z "$target_layer" ]]; then
                echo "$file: includes $header, which belongs to no layer" >&2
                status=1
            elif [[ "${uses[$layer]}" != *" $target_layer "* ]]; then
                echo "$file: $layer includes $header of $target_layer, which it does not use" >&2
                status=1
            fi
        done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
    done
done
exit "$status"
