#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Vantrel contributors
# SPDX-License-Identifier: Apache-2.0
# Runs clang-tidy, with the tree's .clang-tidy, over every source file of the
# application, the agent core and the development console that the build compiles,
# two at a time. Files the build generates (moc, QML cache) are not the project's.
#   check_tidy.sh SOURCE_DIR BUILD_DIR [REGEX]   (REGEX: only the files it matches)
set -euo pipefail
source_dir=$1
export build_dir=$2
only=${3:-.}
database="$build_dir/compile_commands.json"
[ -f "$database" ] || { echo "no $database: configure with CMAKE_EXPORT_COMPILE_COMMANDS" >&2; exit 1; }

mapfile -t files < <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$database" \
  | grep -E "^$source_dir/(src|agent-core|dev-console)/" | grep -E -- "$only" | sort -u)
[ ${#files[@]} -gt 0 ] || { echo "no source files of $source_dir in $database" >&2; exit 1; }

# A file's findings are printed together, and only when it has any. The build's
# GCC-only warning flags mean nothing to clang.
tidy_one() {
  local out
  out=$(clang-tidy -p "$build_dir" --quiet --extra-arg=-Wno-unknown-warning-option "$1" 2>&1) && return 0
  printf '%s\n\n' "$out"
  return 1
}
export -f tidy_one
if printf '%s\0' "${files[@]}" | xargs -0 -n1 -P2 bash -c 'tidy_one "$0"'; then
  echo "${#files[@]} files tidy"
else
  echo "clang-tidy found faults above (fix them, or NOLINT(check) with the reason)" >&2
  exit 1
fi
