#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Vantrel contributors
# SPDX-License-Identifier: Apache-2.0
# Fails when any C++ file of the tree differs from what clang-format makes of it,
# each folder judged by the nearest .clang-format.
set -euo pipefail
cd "$1"
mapfile -t files < <(find src agent-core dev-console tests bench -name '*.cpp' -o -name '*.h' | sort)
[ ${#files[@]} -gt 0 ] || { echo "no C++ files found under $1" >&2; exit 1; }
clang-format --dry-run -Werror "${files[@]}"
echo "${#files[@]} files formatted"
