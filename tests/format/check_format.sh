#!/usr/bin/env bash
# Fails when a C++ file of the tree is not as clang-format 14 writes it with the repository's
# .clang-format; names each such file. The planted faults of the layer check are left alone.
#   check_format.sh CLANG_FORMAT SOURCE_DIR
set -euo pipefail
clang_format=$1
cd "$2"
if ! "$clang_format" --version | grep -q ' version 14\.'; then
  echo "clang-format 14 is needed, found: $("$clang_format" --version)" >&2
  exit 1
fi
find platform common harvest cli desktop app tools tests bench \
  \( -name '*.cpp' -o -name '*.h' \) -not -path 'tests/layers/violations/*' -print0 |
  sort -z | xargs -0 "$clang_format" --dry-run --Werror
