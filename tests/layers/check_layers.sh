#!/usr/bin/env bash
# Fails when a file of the engine includes a Qt header or a header of a layer above its own, or
# when files inside one layer include each other round in a circle. The engine's layers, lowest
# first: platform/, common/, harvest/. Everything else (desktop/, app/, cli/, tools/, tests/,
# bench/) sits above the engine.
#   check_layers.sh SOURCE_DIR
set -euo pipefail
cd "$1"

rank() { # folder -> its layer, or "above" for folders above the engine
  case $1 in
    platform) echo 0 ;;
    common) echo 1 ;;
    harvest) echo 2 ;;
    *) echo above ;;
  esac
}

faults=0
# Includes inside one layer, unit to unit: a unit is a header with its source ("harvest/csv_format"
# for csv_format.h and csv_format.cpp), since a source's includes are what its header's users
# depend on.
declare -A includes
for layer in platform common harvest; do
  [ -d "$layer" ] || continue
  own=$(rank "$layer")
  while IFS= read -r -d '' file; do
    while IFS=: read -r line text; do
      if [[ $text =~ \#[[:space:]]*include[[:space:]]*\<(Q|q[a-z]+\.h) ]]; then
        echo "$file:$line: Qt in the engine: $text"
        faults=$((faults + 1))
      elif [[ $text =~ \#[[:space:]]*include[[:space:]]*\"([a-z_]+)/([a-z0-9_]+)\.h\" ]]; then
        unit=${file%.*}
        if [ "${BASH_REMATCH[1]}" = "$layer" ] && [ "$layer/${BASH_REMATCH[2]}" != "$unit" ]; then
          includes[$unit]+=" $layer/${BASH_REMATCH[2]}"
        fi
        included=$(rank "${BASH_REMATCH[1]}")
        if [ "$included" = above ] || [ "$included" -gt "$own" ]; then
          echo "$file:$line: $layer/ includes from a layer above it: $text"
          faults=$((faults + 1))
        fi
      fi
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file" || true)
  done < <(find "$layer" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
done

# The path by which a unit includes itself again, breadth first; empty when it never does.
cycle_through() {
  local start=$1 unit next
  local -A from=()
  local queue=("$start")
  while [ ${#queue[@]} -gt 0 ]; do
    unit=${queue[0]}
    queue=("${queue[@]:1}")
    for next in ${includes[$unit]:-}; do
      if [ "$next" = "$start" ]; then
        local path="$next" step=$unit
        while [ "$step" != "$start" ]; do
          path="$step -> $path"
          step=${from[$step]}
        done
        echo "$start -> $path"
        return
      fi
      if [ -z "${from[$next]:-}" ]; then
        from[$next]=$unit
        queue+=("$next")
      fi
    done
  done
}

while IFS= read -r unit; do
  [ -n "$unit" ] || continue
  cycle=$(cycle_through "$unit")
  if [ -n "$cycle" ]; then
    echo "$unit: includes itself again: $cycle"
    faults=$((faults + 1))
  fi
done < <(printf '%s\n' "${!includes[@]}" | sort)

if [ "$faults" -gt 0 ]; then
  echo "$faults include(s) break the layers"
  exit 1
fi
echo "engine layers: platform < common < harvest, no Qt, no include cycle inside a layer"
