# SPDX-FileCopyrightText: 2026 Vantrel contributors
# SPDX-License-Identifier: Apache-2.0
# Sourced by scripts/demo (and its test): the demo app's own world. It keeps its
# settings, data and runtime files in folders of its own, talks to a private D-Bus
# session with a keyring of its own, and is found and ended by the process id it
# was started with; nothing of the user's (keyring, settings, another running
# Vantrel and its window) is read, changed or ended.
#
#   demo_prepare_folders STATE    the folders under STATE, XDG_* pointed at them
#   demo_start_session            a private session bus and an unlocked keyring
#   demo_track PID                a process to end when the demo ends
#   demo_stop                     ends every tracked process, newest first
#   demo_app_window PID           the shown window of that process, if any

demo_pids=()

demo_track() { demo_pids+=("$1"); }

demo_stop() {
  local i
  for ((i = ${#demo_pids[@]} - 1; i >= 0; i--)); do
    kill "${demo_pids[i]}" 2>/dev/null || true
  done
  for ((i = ${#demo_pids[@]} - 1; i >= 0; i--)); do
    wait "${demo_pids[i]}" 2>/dev/null || true
  done
  demo_pids=()
}

# Everything the demo writes from here on is the user's alone to read.
demo_prepare_folders() {
  local state=$1
  umask 077
  mkdir -p "$state"
  chmod 700 "$state"
  # The runtime folder holds sockets and the keyring of one run only.
  rm -rf "$state/runtime"
  mkdir -p "$state/config" "$state/data" "$state/cache" "$state/runtime"
  chmod 700 "$state/config" "$state/data" "$state/cache" "$state/runtime"
  # A Wayland display named relative to the user's runtime folder stays reachable.
  if [ -n "${WAYLAND_DISPLAY:-}" ] && [ "${WAYLAND_DISPLAY#/}" = "$WAYLAND_DISPLAY" ]; then
    export WAYLAND_DISPLAY="${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/$WAYLAND_DISPLAY"
  fi
  export XDG_CONFIG_HOME="$state/config"
  export XDG_DATA_HOME="$state/data"
  export XDG_CACHE_HOME="$state/cache"
  export XDG_RUNTIME_DIR="$state/runtime"
}

# A session bus of the demo's own, and on it a Secret Service whose keyring lives
# in the runtime folder, locked with a password that exists only in this shell
# while the daemon starts: the demo's sign-in ends with the run.
demo_start_session() {
  local bus="$XDG_RUNTIME_DIR/bus" password
  unset DBUS_SESSION_BUS_PID DBUS_SESSION_BUS_WINDOWID GNOME_KEYRING_CONTROL
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$bus" 2>/dev/null &
  demo_track $!
  local _
  for _ in $(seq 100); do [ -S "$bus" ] && break; sleep 0.1; done
  [ -S "$bus" ] || { echo "demo: the private D-Bus session did not start" >&2; return 1; }
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$bus"

  mkdir -p "$XDG_RUNTIME_DIR/keyring" "$XDG_RUNTIME_DIR/secrets"
  password=$(head -c 32 /dev/urandom | base64 | tr -d '\n')
  printf '%s' "$password" | XDG_DATA_HOME="$XDG_RUNTIME_DIR/secrets" gnome-keyring-daemon --foreground --unlock \
    --components=secrets --control-directory="$XDG_RUNTIME_DIR/keyring" >/dev/null 2>&1 &
  demo_track $!
  password=
  for _ in $(seq 100); do
    dbus-send --session --print-reply=literal --reply-timeout=1000 --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true && return 0
    sleep 0.1
  done
  echo "demo: the private keyring did not start" >&2
  return 1
}

# The app's shown top-level window, by the process id its toolkit gives it (the
# toolkit also leaves an unmapped leader window, which is not shown).
demo_app_window() {
  xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n1
}
