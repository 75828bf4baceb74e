#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Vantrel contributors
# SPDX-License-Identifier: Apache-2.0
# The real `vantrel` process on a Wayland desktop nobody here wrote: sway, headless
# and without XWayland, with waybar's tray, in a session bus and a keyring of the
# test's own and a network of its own, where the build's console is a development
# console. Seen from outside as a user of a screen reader meets it: the window is a
# native xdg-shell toplevel; the login screen reads over AT-SPI with both fields
# named; signed in and with the agent connected, closing the window leaves the
# process running in the tray; a second launch brings the window back and ends
# with 0; stopped, closing the window ends the process with 0; and the process
# writes nothing on its output from start to end.
# Ends with 77 (skipped), saying why, where the compositor or its tray cannot start.
#   smoke_wayland.py <path to vantrel> <path to vantrel-dev-console> <console base URL>
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

SKIP = 77
DEADLINE = 30
vantrel, dev_console, console_url = sys.argv[1:4]
EMAIL = "smoke@vantrel.local"
PASSWORD = "smoke-wayland-1"


def skip(reason):
    print(f"SKIP: {reason}")
    sys.exit(SKIP)


def fail(what):
    sys.exit(f"FAIL: {what}")


def until(condition, what, deadline=DEADLINE):
    end = time.monotonic() + deadline
    while time.monotonic() < end:
        result = condition()
        if result:
            return result
        time.sleep(0.1)
    fail(f"{what} within {deadline} s")


def own_environment(scratch):
    """Home, settings, data and runtime folders of the test's own, no display: what
    the session bus, the services it starts (the accessibility bus, dconf) and the
    app all see, so that none of them writes into the user's."""
    env = dict(os.environ)
    for name in ("HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
        env[name] = os.path.join(scratch, name.lower())
        os.mkdir(env[name], 0o700)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "AT_SPI_BUS_ADDRESS", "QT_QPA_PLATFORM"):
        env.pop(name, None)
    return env


def enter_own_world():
    """Runs this script again in a network of its own (the build's console address
    is then free for the test's console) and a session bus of its own; answers the
    scratch folder there."""
    inside = os.environ.get("VANTREL_WAYLAND_SMOKE_INSIDE")
    if inside:
        subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
        return inside
    for tool in ("sway", "swaymsg", "waybar", "unshare", "dbus-run-session", "gnome-keyring-daemon", "ip"):
        if shutil.which(tool) is None:
            skip(f"{tool} is not installed")
    if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        skip("the accessibility bus (at-spi2-core) is not installed")
    try:
        import gi
        gi.require_version("Atspi", "2.0")
    except (ImportError, ValueError) as error:
        skip(f"no AT-SPI client library for Python: {error}")
    url = urllib.parse.urlsplit(console_url)
    if url.scheme != "http" or url.hostname != "127.0.0.1":
        skip(f"this build's console {console_url} is not one a test can stand in for")
    namespace = ["unshare", "--net"] if os.geteuid() == 0 else ["unshare", "--user", "--map-root-user", "--net"]
    probe = subprocess.run(namespace + ["true"], capture_output=True, text=True)
    if probe.returncode != 0:
        skip(f"no network namespace of the test's own: {probe.stderr.strip()}")
    with tempfile.TemporaryDirectory() as scratch:
        env = dict(own_environment(scratch), VANTREL_WAYLAND_SMOKE_INSIDE=scratch)
        status = subprocess.run(namespace + ["dbus-run-session", "--", sys.executable] + sys.argv, env=env).returncode
    sys.exit(status)


scratch_folder = enter_own_world()

import gi  # noqa: E402  (inside the session bus started above)

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402


def bus_property(name, path, interface, prop, value=None):
    """Reads a D-Bus property of the session bus, or sets it when given a value."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    properties = "org.freedesktop.DBus.Properties"
    if value is None:
        answer = bus.call_sync(name, path, properties, "Get", GLib.Variant("(ss)", (interface, prop)),
                               GLib.VariantType("(v)"), Gio.DBusCallFlags.NONE, 5000, None)
        return answer.unpack()[0]
    bus.call_sync(name, path, properties, "Set", GLib.Variant("(ssv)", (interface, prop, value)), None,
                  Gio.DBusCallFlags.NONE, 5000, None)
    return None


class Desktop:
    """sway, headless, and waybar's tray on it."""

    def __init__(self, scratch, env):
        self.env = env
        self.processes = []
        self.log = open(os.path.join(scratch, "desktop.log"), "wb")
        config = os.path.join(scratch, "sway.config")
        with open(config, "w") as f:
            f.write("xwayland disable\noutput HEADLESS-1 resolution 1280x900\n")
        sway = ["sway", "--config", config]
        # sway refuses to run as root: there it runs as an ordinary user of a user
        # namespace, which changes nothing else.
        if os.geteuid() == 0:
            sway = ["unshare", "--user", "--map-user=1000", "--map-group=1000"] + sway
        wlr = dict(env, WLR_BACKENDS="headless", WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1")
        self.sway = self._start(sway, wlr)
        runtime = env["XDG_RUNTIME_DIR"]
        end = time.monotonic() + 10
        while time.monotonic() < end and self.sway.poll() is None:
            sockets = sorted(n for n in os.listdir(runtime) if n.startswith("sway-ipc."))
            displays = sorted(n for n in os.listdir(runtime) if n.startswith("wayland-") and not n.endswith(".lock"))
            if sockets and displays:
                env["SWAYSOCK"] = os.path.join(runtime, sockets[0])
                env["WAYLAND_DISPLAY"] = displays[0]
                break
            time.sleep(0.1)
        else:
            self.stop()
            self.log.seek(0)
            skip("sway could not start headless here: " + open(self.log.name, "rb").read().decode(errors="replace")
                 .strip().replace("\n", " / ")[-600:])
        bar = os.path.join(scratch, "waybar.json")
        with open(bar, "w") as f:
            json.dump({"layer": "top", "position": "top", "height": 24, "modules-right": ["tray"],
                       "tray": {"spacing": 4}}, f)
        style = os.path.join(scratch, "waybar.css")
        with open(style, "w") as f:
            f.write("* { font-size: 12px; }\n")
        self._start(["waybar", "--config", bar, "--style", style], env)

        def tray_host():
            try:
                return bus_property("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                                    "org.kde.StatusNotifierWatcher", "IsStatusNotifierHostRegistered")
            except GLib.Error:
                return False

        end = time.monotonic() + 15
        while not tray_host():
            if time.monotonic() > end or self.processes[-1].poll() is not None:
                self.stop()
                skip("waybar's tray did not start on sway here")
            time.sleep(0.1)

    def _start(self, command, env):
        process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
        self.processes.append(process)
        return process

    @staticmethod
    def tray_lists(pid):
        """Whether waybar's tray lists an item of the process."""
        items = bus_property("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                             "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems")
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        for item in items:
            owner = item.split("/", 1)[0]
            try:
                answer = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                       "GetConnectionUnixProcessID", GLib.Variant("(s)", (owner,)),
                                       GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, 5000, None)
            except GLib.Error:
                continue
            if answer.unpack()[0] == pid:
                return True
        return False

    def tree(self):
        answer = subprocess.run(["swaymsg", "-t", "get_tree", "-r"], env=self.env, capture_output=True, check=True)
        return json.loads(answer.stdout)

    def windows(self, pid):
        """The toplevels of a process that sway shows."""
        found, pending = [], [self.tree()]
        while pending:
            node = pending.pop()
            if node.get("pid") == pid and node.get("visible"):
                found.append(node)
            pending.extend(node.get("nodes", []) + node.get("floating_nodes", []))
        return found

    def close(self, pid):
        """What sway sends when the user closes the window (its kill binding)."""
        subprocess.run(["swaymsg", f"[pid={pid}]", "kill"], env=self.env, capture_output=True, check=True)

    def stop(self):
        for process in reversed(self.processes):
            process.terminate()
        for process in reversed(self.processes):
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        self.processes = []


def start_console(scratch, env):
    url = urllib.parse.urlsplit(console_url)
    log = open(os.path.join(scratch, "console.log"), "w+")
    os.mkdir(os.path.join(scratch, "console"))
    console = subprocess.Popen([dev_console, "--listen", f"127.0.0.1:{url.port or 80}", "--data",
                                os.path.join(scratch, "console"), "--demo-account", f"{EMAIL}:{PASSWORD}"],
                               env=env, stdout=log, stderr=subprocess.STDOUT)

    def listening():
        log.seek(0)
        if console.poll() is not None:
            fail("the development console ended: " + log.read())
        return "listening on" in log.read()

    until(listening, "the development console listens")
    return console


def start_keyring(env):
    subprocess.run(["gnome-keyring-daemon", "--unlock", "--components=secrets"], input=b"vantrel-smoke", env=env,
                   stdout=subprocess.DEVNULL, check=True)


def screen_reader_on():
    """What a screen reader does as it starts: Qt then opens its AT-SPI bridge."""
    bus_property("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Status", "ScreenReaderEnabled", GLib.Variant("b", True))


class Reader:
    """The app as a screen reader walks it: showing objects, by role and name."""

    def __init__(self, pid):
        self.pid = pid

    def app(self):
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            child = desktop.get_child_at_index(i)
            try:
                if child is not None and child.get_process_id() == self.pid:
                    return child
            except GLib.Error:
                continue
        return None

    def nodes(self):
        found = []
        app = self.app()
        if app is None:
            return found
        app.clear_cache()
        pending = [app]
        while pending:
            node = pending.pop()
            try:
                states = node.get_state_set()
                if node.get_role() != Atspi.Role.APPLICATION and not states.contains(Atspi.StateType.SHOWING):
                    continue
                found.append(node)
                pending.extend(node.get_child_at_index(i) for i in reversed(range(node.get_child_count())))
            except GLib.Error:
                continue
        return found

    def find(self, role, name):
        for node in self.nodes():
            try:
                if node.get_role() == role and node.get_name() == name:
                    return node
            except GLib.Error:
                continue
        return None

    def seen(self):
        return [(node.get_role_name(), node.get_name()) for node in self.nodes()]

    def wait(self, role, name, what):
        end = time.monotonic() + DEADLINE
        while time.monotonic() < end:
            found = self.find(role, name)
            if found:
                return found
            time.sleep(0.2)
        fail(f"{what} (role {role.value_nick}, name {name!r}) within {DEADLINE} s; a screen reader meets "
             + ("no application" if self.app() is None else repr(self.seen())))

    @staticmethod
    def press(node):
        if not node.do_action(0):
            fail(f"pressing {node.get_name()!r} was refused")


def main(scratch):
    env = dict(os.environ)
    start_keyring(env)
    console = start_console(scratch, env)
    desktop = Desktop(scratch, env)
    app = None
    try:
        screen_reader_on()
        app_env = dict(env, QT_QPA_PLATFORM="wayland")
        output = open(os.path.join(scratch, "app.out"), "w+b")
        app = subprocess.Popen([vantrel], env=app_env, stdout=output, stderr=subprocess.STDOUT)

        window = until(lambda: desktop.windows(app.pid) or app.poll() is not None, "the app maps a window on sway")
        if app.poll() is not None:
            output.seek(0)
            fail(f"the app ended with status {app.returncode} before it showed a window: "
                 + output.read().decode(errors="replace"))
        if len(window) != 1:
            fail(f"the app shows {len(window)} windows")
        window = window[0]
        if window.get("shell") != "xdg_shell":
            fail(f"the window is no native Wayland toplevel: shell {window.get('shell')!r}")
        if (window.get("app_id"), window.get("name")) != ("com.vantrel.Vantrel", "Vantrel"):
            fail(f"the window is app {window.get('app_id')!r} titled {window.get('name')!r}")

        until(lambda: desktop.tray_lists(app.pid), "waybar's tray lists the app")
        reader = Reader(app.pid)
        email = reader.wait(Atspi.Role.TEXT, "邮箱地址", "the login screen reads the e-mail field")
        password = reader.wait(Atspi.Role.PASSWORD_TEXT, "密码", "the login screen reads the password field")
        email.set_text_contents(EMAIL)
        password.set_text_contents(PASSWORD)
        reader.press(reader.wait(Atspi.Role.PUSH_BUTTON, "登录", "the sign-in button reads"))
        reader.press(reader.wait(Atspi.Role.PUSH_BUTTON, "启动", "signed in, the home screen offers to start"))
        reader.wait(Atspi.Role.PUSH_BUTTON, "停止", "the agent runs")
        until(lambda: any(name == "已连接" for _, name in reader.seen()), "the agent connects to the console")

        desktop.close(app.pid)
        until(lambda: not desktop.windows(app.pid), "closing hides the window")
        time.sleep(1)
        if app.poll() is not None:
            fail(f"closing the window with the agent running in the tray ended the app ({app.returncode})")

        second = subprocess.run([vantrel], env=app_env, capture_output=True, timeout=DEADLINE)
        if second.returncode != 0:
            fail(f"the second launch ended with status {second.returncode}: {second.stderr.decode(errors='replace')}")
        until(lambda: len(desktop.windows(app.pid)) == 1, "the second launch shows the running window again")

        reader.press(reader.wait(Atspi.Role.PUSH_BUTTON, "停止", "the home screen is back"))
        reader.wait(Atspi.Role.PUSH_BUTTON, "启动", "the agent stops")
        desktop.close(app.pid)
        try:
            status = app.wait(timeout=DEADLINE)
        except subprocess.TimeoutExpired:
            fail("closing the window with the agent stopped did not end the app")
        app = None
        if status != 0:
            fail(f"closing the window ended the app with status {status}")
        output.seek(0)
        written = output.read()
        if written:
            fail("the app wrote on its output:\n" + written.decode(errors="replace"))
        print("wayland smoke test: ok")
    finally:
        if app is not None:
            app.kill()
            app.wait()
        desktop.stop()
        console.terminate()
        console.wait()


main(scratch_folder)
