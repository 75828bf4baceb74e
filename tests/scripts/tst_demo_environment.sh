#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Vantrel contributors
# SPDX-License-Identifier: Apache-2.0
# The demo's own world, as scripts/demo sets it up, under a home of this test's
# own: private folders, a private session bus whose keyring is not the user's, the
# app's window found by its process id, and only the demo's own processes ended.
set -euo pipefail
root=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; "$@" || fail "$what"; }
refute() { local what=$1; shift; ! "$@" || fail "$what"; }

scratch=$(mktemp -d)
decoys=()
tracked=()
finish() {
  demo_stop 2>/dev/null || true
  for pid in "${decoys[@]}" "${tracked[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap finish EXIT

export HOME="$scratch/home"
mkdir -p "$HOME"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR
outer_bus=${DBUS_SESSION_BUS_ADDRESS:-}
state="$HOME/.local/share/vantrel-demo"
umask 022
# shellcheck source=scripts/demo_environment.sh
. "$root/scripts/demo_environment.sh"

# A process of the user's that carries the keyring daemon's name: ending by name
# would take it too.
bash -c 'exec -a gnome-keyring-daemon sleep 300' &
decoys+=($!)
user_daemon=$!

demo_prepare_folders "$state"
check "umask is $(umask)" [ "$(umask)" = 0077 ]
check "XDG_CONFIG_HOME is $XDG_CONFIG_HOME" [ "$XDG_CONFIG_HOME" = "$state/config" ]
check "XDG_DATA_HOME is $XDG_DATA_HOME" [ "$XDG_DATA_HOME" = "$state/data" ]
check "XDG_CACHE_HOME is $XDG_CACHE_HOME" [ "$XDG_CACHE_HOME" = "$state/cache" ]
check "XDG_RUNTIME_DIR is $XDG_RUNTIME_DIR" [ "$XDG_RUNTIME_DIR" = "$state/runtime" ]
for folder in "$state" "$state/config" "$state/data" "$state/cache" "$state/runtime"; do
  mode=$(stat -c %a "$folder")
  check "$folder has mode $mode" [ "$mode" = 700 ]
done
touch "$XDG_CONFIG_HOME/written"
check "a new file is readable by others" [ "$(stat -c %a "$XDG_CONFIG_HOME/written")" = 600 ]

demo_start_session
check "the session bus is $DBUS_SESSION_BUS_ADDRESS" [ "$DBUS_SESSION_BUS_ADDRESS" = "unix:path=$state/runtime/bus" ]
secret="demo-secret-$RANDOM$RANDOM"
printf '%s' "$secret" | secret-tool store --label=demo service vantrel-demo-test key token
check "the demo's keyring does not give back what was stored" \
  [ "$(secret-tool lookup service vantrel-demo-test key token)" = "$secret" ]
check "the demo's keyring is not in its runtime folder" \
  compgen -G "$state/runtime/secrets/keyrings/*.keyring" >/dev/null
check "the user's keyring folder was touched" [ ! -e "$HOME/.local/share/keyrings" ]
refute "the keyring holds the secret in the clear" grep -rqF "$secret" "$state"
if [ -n "$outer_bus" ]; then
  check "the user's session sees the demo's secret" \
    [ -z "$(DBUS_SESSION_BUS_ADDRESS=$outer_bus secret-tool lookup service vantrel-demo-test key token || true)" ]
fi

# Two windows on a display of the test's own: the user's Vantrel, titled so, and
# the demo's app. The toolkit names each window's process in _NET_WM_PID.
Xvfb -displayfd 5 -screen 0 640x480x24 -nolisten tcp 5>"$scratch/display" 2>/dev/null &
decoys+=($!)
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$scratch/display")"
window_of() {
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
    [ -n "$id" ] && { xprop -id "$id" -f _NET_WM_PID 32c -set _NET_WM_PID "$2"; echo "$id"; return; }
    sleep 0.1
  done
}
xlogo -title Vantrel 2>/dev/null &
user_app=$!
decoys+=("$user_app")
user_window=$(window_of Vantrel "$user_app")
xlogo -title demo-app 2>/dev/null &
app=$!
demo_track "$app"
app_window=$(window_of demo-app "$app")
check "the test's windows did not appear" [ -n "$user_window" ] && [ -n "$app_window" ]
found=$(demo_app_window "$app")
check "the demo's window is $found, not $app_window" [ "$found" = "$app_window" ]
check "a process without a window has one" [ -z "$(demo_app_window "$user_daemon")" ]

tracked=("${demo_pids[@]}")
demo_stop
for pid in "${tracked[@]}"; do
  refute "process $pid the demo started still runs" kill -0 "$pid" 2>/dev/null
done
check "the user's keyring daemon was ended" kill -0 "$user_daemon"
check "the user's Vantrel was ended" kill -0 "$user_app"

echo "$((failures == 0 ? 1 : 0)) passed, $((failures == 0 ? 0 : 1)) failed"
[ "$failures" -eq 0 ]
