#!/bin/sh
# SPDX-FileCopyrightText: 2026 Vantrel contributors
# SPDX-License-Identifier: Apache-2.0
# Runs a command in a D-Bus session of its own beside KWallet 5, headless, opened
# by a Plasma login's PAM hand-over, with the desktop set as Plasma sets it, so
# that QtKeychain reaches the wallet as it does there. The wallet's Secret Service
# side shows only the wallets that existed when it started: the first start
# creates the wallet, the second uses it.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/keyring_session.sh"
# Started, and the wallet opened by the login.
start() {
  printf vantrel-test | python3 "$here/kwallet_pam_start.py" "$scratch/kwalletd.log" >/dev/null
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.kde.kwalletd5 /modules/kwalletd5 org.kde.KWallet.isOpen \
      string:kdewallet 2>/dev/null | grep -q 'boolean true' && return 0
    sleep 0.1
  done
  cat "$scratch/kwalletd.log" >&2
  return 1
}
# The wallet is written some seconds after a change; closing it writes it now.
stop() {
  dbus-send --session --print-reply --dest=org.kde.kwalletd5 /modules/kwalletd5 \
    org.kde.KWallet.closeAllWallets >/dev/null 2>&1 || true
  keyring_stop org.kde.kwalletd5
}
case "${1:-}" in
  --restart) stop; start; exit ;;
  --inside) shift; { start && stop && start; } || keyring_cannot_start kwalletd5; status=0; "$@" || status=$?; stop; exit $status ;;
esac
command -v kwalletd5 >/dev/null || keyring_cannot_start "kwalletd5 (not installed)"
keyring_scratch
keyring_quiet_bus
cat >"$XDG_CONFIG_HOME/kwalletrc" <<'RC'
[Wallet]
Enabled=true
First Use=false
[org.freedesktop.secrets]
apiEnabled=true
RC
export scratch VANTREL_TEST_KEYRING=kwallet XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5
export VANTREL_TEST_KEYRING_RESTART="$here/with_kwallet.sh --restart"
dbus-run-session --config-file="$scratch/bus.conf" -- "$here/with_kwallet.sh" --inside "$@"
