#!/usr/bin/env bash
# Fails when a library source or header includes a header of a module that
# is not below its own (scripts/layers.txt), naming the file and the include.
# Includes of the server's own headers and of system headers are not looked
# at: only "folder/..." paths whose folder is one of the project's modules.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

declare -A allowed
modules=()
while IFS= read -r line; do
  line=${line%%#*}
  [[ $line == *:* ]] || continue
  module=${line%%:*}
  module=${module//[[:space:]]/}
  modules+=("$module")
  allowed[$module]=" $module ${line#*:} "
done <scripts/layers.txt

is_module() {
  local m
  for m in "${modules[@]}"; do
    [ "$m" = "$1" ] && return 0
  done
  return 1
}

failed=0
for module in "${modules[@]}"; do
  [ -d "$module" ] || continue
  while IFS= read -r file; do
    while IFS=: read -r lineno include; do
      target=${include%%/*}
      is_module "$target" || continue
      if [[ ${allowed[$module]} != *" $target "* ]]; then
        echo "$file:$lineno: includes \"$include\": $module may not use $target" >&2
        failed=1
      fi
    done < <(grep -n -o -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "$file" |
             sed -E 's/^([0-9]+):.*"([^"]+)"$/\1:\2/')
  done < <(find "$module" -type f \( -name '*.h' -o -name '*.cpp' \) \
             -not -path '*/tests/*' -not -path '*/fuzz/*' | sort)
done

if [ $failed -ne 0 ]; then
  echo "layering check failed (scripts/layers.txt lists what each module may include)" >&2
  exit 1
fi
echo "layering check passed"
