#!/bin/sh
# SPDX-FileCopyrightText: 2026 Vantrel contributors
# SPDX-License-Identifier: Apache-2.0
# Runs a command in a D-Bus session of its own beside KeePassXC, headless, as the
# Secret Service: a throw-away database whose one group the integration exposes,
# and the integration switched on in a settings file of its own. KeePassXC turns
# the integration off in that file when it cannot own the name, so the file is
# written afresh at every start.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/keyring_session.sh"
start() {
  cat >"$scratch/keepassxc.ini" <<'INI'
[General]
ConfigVersion=2
SingleInstance=false
OpenPreviousDatabasesOnStartup=false
[FdoSecrets]
Enabled=true
ShowNotification=false
ConfirmAccessItem=false
ConfirmDeleteItem=false
UnlockBeforeSearch=false
[Security]
LockDatabaseIdle=false
[GUI]
ShowTrayIcon=false
INI
  printf 'vantrel-test\n' | keepassxc --pw-stdin --config "$scratch/keepassxc.ini" \
    --localconfig "$scratch/keepassxc-local.ini" "$scratch/test.kdbx" >>"$scratch/keepassxc.log" 2>&1 &
  keyring_wait_ready || { cat "$scratch/keepassxc.log" >&2; return 1; }
}
case "${1:-}" in
  # It saves after every change; killed, it cannot stop at a question on the way out.
  --restart) keyring_stop org.freedesktop.secrets -KILL; start; exit ;;
  --inside) shift; start || keyring_cannot_start KeePassXC; status=0; "$@" || status=$?; keyring_stop org.freedesktop.secrets -KILL; exit $status ;;
esac
command -v keepassxc >/dev/null || keyring_cannot_start "KeePassXC (not installed)"
keyring_scratch
keyring_quiet_bus
# The exposed group is named by the database's own custom data.
cat >"$scratch/test.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<KeePassFile>
  <Meta>
    <DatabaseName>vantrel-test</DatabaseName>
    <CustomData><Item><Key>FDO_SECRETS_EXPOSED_GROUP</Key><Value>{00000000-0000-0000-0000-000000000001}</Value></Item></CustomData>
  </Meta>
  <Root><Group><UUID>AAAAAAAAAAAAAAAAAAAAAQ==</UUID><Name>vantrel-test</Name></Group></Root>
</KeePassFile>
XML
printf 'vantrel-test\nvantrel-test\n' | keepassxc-cli import --set-password --decryption-time 100 \
  "$scratch/test.xml" "$scratch/test.kdbx" >/dev/null 2>&1
export scratch VANTREL_TEST_KEYRING=keepassxc
export VANTREL_TEST_KEYRING_RESTART="$here/with_keepassxc.sh --restart"
dbus-run-session --config-file="$scratch/bus.conf" -- "$here/with_keepassxc.sh" --inside "$@"
