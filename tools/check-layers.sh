#!/usr/bin/env bash
# Fails when a unit of a layer includes a header of a layer its target does not name, when a
# layer names one declared above it, when a folder of sources belongs to no layer, or when the
# shell's units include one another in a cycle or a screen includes the game object. The layers,
# their folders and what each uses are read from the caromble_layer declarations in CMakeLists.txt
# (bottom first).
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

# Every folder of sources under a layer's top folder belongs to a layer: a new sub-folder is named
# in its layer's FOLDERS, or its units would be neither built with the layer nor checked here.
declare -A roots=()
for folder in "${!layer_of_folder[@]}"; do
    roots["${folder%%/*}"]=1
done
while IFS= read -r folder; do
    if [[ -z "${layer_of_folder[$folder]:-}" ]] && compgen -G "$folder/*.cpp" >/dev/null; then
        echo "$folder: holds sources but belongs to no layer (CMakeLists.txt FOLDERS)" >&2
        status=1
    fi
done < <(find "${!roots[@]}" -type d)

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
# The shell's units include one another without a cycle (so a screen never includes a screen that
# opens it), and no unit of a room (a screen) includes the game object.
if ! python3 tools/include-graph.py shell --check --top shell/Game >/dev/null; then
    echo "shell: units include one another in a cycle, or a screen includes the game object" \
        "(tools/include-graph.py shell --top shell/Game lists them)" >&2
    status=1
fi
exit "$status"
