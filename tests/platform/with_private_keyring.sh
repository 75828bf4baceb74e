#!/bin/sh
# SPDX-FileCopyrightText: 2026 Vantrel contributors
# SPDX-License-Identifier: Apache-2.0
# Runs a command in a D-Bus session of its own with a gnome-keyring of its own,
# for a test that changes the keyring's state (locks it, restarts it) under the
# feet of the tests beside it.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/keyring_session.sh"
start() {
  printf vantrel-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null
}
case "${1:-}" in
  # From the test: the keyring ends and starts again on what it kept, as at a new login.
  --restart) keyring_stop org.freedesktop.secrets; start; exit ;;
  --inside) shift; start || keyring_cannot_start gnome-keyring; exec "$@" ;;
esac
keyring_scratch
export VANTREL_TEST_PRIVATE_KEYRING=1 VANTREL_TEST_KEYRING=gnome-keyring
export VANTREL_TEST_KEYRING_RESTART="$here/with_private_keyring.sh --restart"
dbus-run-session -- "$here/with_private_keyring.sh" --inside "$@"
