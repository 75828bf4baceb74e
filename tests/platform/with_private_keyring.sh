#!/bin/sh
# SPDX-FileCopyrightText: 2026 Vantrel contributors
# SPDX-License-Identifier: Apache-2.0
# Runs a command in a D-Bus session of its own with a keyring of its own, for a test
# that changes the keyring's state (locks it) under the feet of the tests beside it.
set -eu
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/runtime" "$scratch/data"
export XDG_RUNTIME_DIR="$scratch/runtime" XDG_DATA_HOME="$scratch/data" VANTREL_TEST_PRIVATE_KEYRING=1
dbus-run-session -- sh -c 'printf vantrel-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null && "$@"' \
  sh "$@"
