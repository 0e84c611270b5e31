#!/usr/bin/env bash
# Fails when a file of the engine includes a Qt header or a header of a layer above its own.
# The engine's layers, lowest first: platform/, common/, harvest/. Everything else (desktop/,
# app/, cli/, tools/, tests/, bench/) sits above the engine.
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
for layer in platform common harvest; do
  [ -d "$layer" ] || continue
  own=$(rank "$layer")
  while IFS= read -r -d '' file; do
    while IFS=: read -r line text; do
      if [[ $text =~ \#[[:space:]]*include[[:space:]]*\<(Q|q[a-z]+\.h) ]]; then
        echo "$file:$line: Qt in the engine: $text"
        faults=$((faults + 1))
      elif [[ $text =~ \#[[:space:]]*include[[:space:]]*\"([a-z_]+)/ ]]; then
        included=$(rank "${BASH_REMATCH[1]}")
        if [ "$included" = above ] || [ "$included" -gt "$own" ]; then
          echo "$file:$line: $layer/ includes from a layer above it: $text"
          faults=$((faults + 1))
        fi
      fi
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file" || true)
  done < <(find "$layer" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
done

if [ "$faults" -gt 0 ]; then
  echo "$faults include(s) break the layers"
  exit 1
fi
echo "engine layers: platform < common < harvest, no Qt"
