# SPDX-FileCopyrightText: 2026 Vantrel contributors
# SPDX-License-Identifier: Apache-2.0
# Sourced by the launchers that run a test beside one keyring provider, in a D-Bus
# session and a scratch home of its own, so that no test sees the user's keyring.

# The scratch folders, kept only as long as the launcher runs.
keyring_scratch() {
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  mkdir -m 700 "$scratch/runtime" "$scratch/data" "$scratch/config"
  export XDG_RUNTIME_DIR="$scratch/runtime" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config"
  export HOME="$scratch" QT_QPA_PLATFORM=offscreen
}

# A session bus that starts no service by itself: only the provider under test
# may own org.freedesktop.secrets, never a keyring the bus would activate.
keyring_quiet_bus() {
  cat >"$scratch/bus.conf" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
}

# The process that owns a bus name; nothing when no one does.
keyring_owner() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.GetConnectionUnixProcessID "string:$1" 2>/dev/null | awk '/uint32/ { print $2 }'
}

# Waits until the Secret Service has an unlocked default collection (a provider
# is up and has opened its store: KeePassXC shows a collection while it is still
# unlocking its database) or gives up after ten seconds.
keyring_wait_ready() {
  for _ in $(seq 100); do
    collection=$(dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets \
      org.freedesktop.Secret.Service.ReadAlias string:default 2>/dev/null | awk -F'"' '/object path/ { print $2 }')
    if [ -n "$collection" ] && [ "$collection" != / ] &&
      dbus-send --session --print-reply --dest=org.freedesktop.secrets "$collection" \
        org.freedesktop.DBus.Properties.Get string:org.freedesktop.Secret.Collection string:Locked 2>/dev/null |
      grep -q 'boolean false'; then
      return 0
    fi
    sleep 0.1
  done
  echo "the keyring provider did not come up" >&2
  return 1
}

# Ends the provider that owns `name` (a process this session started) and waits
# until it is gone.
keyring_stop() {
  owner=$(keyring_owner "$1")
  [ -n "$owner" ] || return 0
  kill "${2:--TERM}" "$owner"
  while kill -0 "$owner" 2>/dev/null; do sleep 0.05; done
}

# A provider that cannot start here is a skip with its reason (CTest's
# SKIP_RETURN_CODE), never a pass.
keyring_cannot_start() {
  echo "SKIP: $1 cannot start here" >&2
  exit 77
}
