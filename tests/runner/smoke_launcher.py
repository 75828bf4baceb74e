#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Vantrel contributors
# SPDX-License-Identifier: Apache-2.0
# The real `vantrel` process on a virtual X display, seen from outside as a user
# sees it: one window titled "Vantrel", even when started hidden, since there is
# no tray here; a second launch ends at once and leaves that one window, now with
# the keyboard focus, asked for from the window manager with the time of the
# second launch's startup id, whose startup feedback it ends; closing
# the window ends the process with status 0, also right after a sign-in the
# console refused and while the next one is still under way, and the process
# writes nothing, on standard output nor on standard error, from start to end;
# it ignores SIGPIPE, so no library's write to a reset connection can end it.
# A launch that reaches no answering copy says why nothing opened, on standard
# error and in a box, and ends with 1.
#   smoke_launcher.py <path to vantrel>
import ctypes
import os
import signal
import subprocess
import sys
import tempfile
import time

vantrel = sys.argv[1]
DEADLINE = 60
NO_ANSWER = "Vantrel 已在运行，但没有响应，可能正在退出。这次没有打开新的窗口，请稍后再试。"


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                           ctypes.POINTER(ctypes.c_uint)]
x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
x11.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int)]
x11.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                      ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                      ctypes.POINTER(ctypes.c_ulong)]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xtest = ctypes.cdll.LoadLibrary("libXtst.so.6")
xtest.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtest.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
IS_VIEWABLE = 2
CLIENT_MESSAGE = 33
SUBSTRUCTURE_NOTIFY = 1 << 19
PROPERTY_CHANGE = 1 << 22


def shown_windows(display, title):
    """Every window on the screen that is mapped and carries the title."""
    found = []
    pending = [x11.XDefaultRootWindow(display)]
    while pending:
        window = pending.pop()
        name = ctypes.c_char_p()
        if x11.XFetchName(display, window, ctypes.byref(name)) and name.value is not None:
            attributes = XWindowAttributes()
            x11.XGetWindowAttributes(display, window, ctypes.byref(attributes))
            if name.value.decode() == title and attributes.map_state == IS_VIEWABLE:
                found.append(window)
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if x11.XQueryTree(display, window, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                          ctypes.byref(count)):
            pending.extend(children[i] for i in range(count.value))
            if children:
                x11.XFree(children)
    return found


def ignores_sigpipe(pid):
    """Whether the process's signal disposition ignores SIGPIPE, as the kernel reports it."""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("SigIgn:"):
                return int(line.split()[1], 16) & (1 << (signal.SIGPIPE - 1)) != 0
    return False


def close(display, window):
    """What a window manager sends when the user clicks the close button."""
    event = XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x11.XFlush(display)


def click(display, window, x, y):
    """A click of the first button at a point of the window, as the user's mouse makes it."""
    root_x, root_y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
    x11.XTranslateCoordinates(display, window, x11.XDefaultRootWindow(display), x, y, ctypes.byref(root_x),
                              ctypes.byref(root_y), ctypes.byref(child))
    xtest.XTestFakeMotionEvent(display, -1, root_x.value, root_y.value, 0)
    for pressed in (1, 0):
        xtest.XTestFakeButtonEvent(display, 1, pressed, 0)
    x11.XFlush(display)
    time.sleep(0.2)


def type_keys(display, *keys):
    """Keys pressed and released one after the other, by their X names ("a", "Return")."""
    for key in keys:
        code = x11.XKeysymToKeycode(display, x11.XStringToKeysym(key.encode()))
        for pressed in (1, 0):
            xtest.XTestFakeKeyEvent(display, code, pressed, 0)
        x11.XFlush(display)
        time.sleep(0.02)


def focus(display):
    window, revert = ctypes.c_ulong(), ctypes.c_int()
    x11.XGetInputFocus(display, ctypes.byref(window), ctypes.byref(revert))
    return window.value


class RootMessages:
    """The messages clients send to the root window: what a window manager and a
    launcher's startup feedback receive."""

    def __init__(self, display):
        self.display = display
        self.activations = []  # (window, source, time) of each _NET_ACTIVE_WINDOW
        self.startup = []  # each startup-notification message, whole
        self._pending = b""
        self._active = x11.XInternAtom(display, b"_NET_ACTIVE_WINDOW", 0)
        self._begin = x11.XInternAtom(display, b"_NET_STARTUP_INFO_BEGIN", 0)
        self._more = x11.XInternAtom(display, b"_NET_STARTUP_INFO", 0)
        x11.XSelectInput(display, x11.XDefaultRootWindow(display), SUBSTRUCTURE_NOTIFY | PROPERTY_CHANGE)
        x11.XFlush(display)

    def read(self):
        event = XEvent()
        while x11.XPending(self.display):
            x11.XNextEvent(self.display, ctypes.byref(event))
            message = event.xclient
            if event.xclient.type != CLIENT_MESSAGE:
                continue
            if message.message_type == self._active:
                self.activations.append((message.window, message.data[0], message.data[1]))
            elif message.message_type in (self._begin, self._more):
                if message.message_type == self._begin:
                    self._pending = b""
                self._pending += ctypes.string_at(ctypes.addressof(message.data), 20)
                if b"\0" in self._pending:
                    self.startup.append(self._pending.split(b"\0")[0].decode())
                    self._pending = b""
        return self


def until(condition, what):
    end = time.monotonic() + DEADLINE
    while time.monotonic() < end:
        result = condition()
        if result:
            return result
        time.sleep(0.1)
    sys.exit(f"FAIL: {what} within {DEADLINE} s")


def start_display(log):
    """A virtual X display on a free number, and a connection to it."""
    for _ in range(3):
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x900x24",
                                 "-nolisten", "tcp"], pass_fds=[write_end], stdout=log, stderr=log)
        os.close(write_end)
        # Xvfb dies when the pipe closes before it has written the whole line.
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        number = number.decode().strip()
        end = time.monotonic() + 10
        while number and xvfb.poll() is None and time.monotonic() < end:
            display = x11.XOpenDisplay(f":{number}".encode())
            if display:
                return xvfb, number, display
            time.sleep(0.1)
        # Another server may have taken the number between its check and ours.
        xvfb.terminate()
        xvfb.wait()
    log.seek(0)
    sys.exit(f"FAIL: no virtual display could be started (last status {xvfb.returncode}, display {number!r}):\n"
             + log.read().decode(errors="replace").replace("\n", " / "))


with tempfile.TemporaryDirectory() as scratch, tempfile.TemporaryFile() as xvfb_log, \
        tempfile.TemporaryFile() as first_output:
    xvfb, number, display = start_display(xvfb_log)
    env = dict(os.environ, DISPLAY=":" + number, QT_QPA_PLATFORM="xcb")
    # Its own runtime folder, so the single-instance lock is this test's alone.
    runtime = os.path.join(scratch, "runtime")
    os.mkdir(runtime, 0o700)
    env["XDG_RUNTIME_DIR"] = runtime
    first = None
    try:
        # As the login autostart entry starts it; this display has no tray to start
        # hidden in, so the window shows all the same.
        # All it writes, on both streams, from its start to its end.
        first = subprocess.Popen([vantrel, "--hidden"], env=env, stdout=first_output, stderr=subprocess.STDOUT)
        windows = until(lambda: shown_windows(display, "Vantrel"), "the first launch shows a window titled Vantrel")
        if len(windows) != 1:
            sys.exit(f"FAIL: the first launch shows {len(windows)} windows titled Vantrel")
        if not ignores_sigpipe(first.pid):
            sys.exit("FAIL: the running app does not ignore SIGPIPE: a write to a reset connection would end it")

        # Nothing gave the window the focus: this display has no window manager.
        if focus(display) == windows[0]:
            sys.exit("FAIL: the window had the focus before the second launch asked for it")
        messages = RootMessages(display)
        # As a desktop launcher starts it, after the user's click at that server time.
        startup_id = "smoke-launcher-1-host_TIME123456"
        second = subprocess.run([vantrel], env=dict(env, DESKTOP_STARTUP_ID=startup_id), timeout=DEADLINE)
        if second.returncode != 0:
            sys.exit(f"FAIL: the second launch ended with status {second.returncode}")
        if first.poll() is not None:
            sys.exit("FAIL: the first copy ended when the second was launched")
        if len(shown_windows(display, "Vantrel")) != 1:
            sys.exit("FAIL: after the second launch there is not exactly one window titled Vantrel")
        until(lambda: focus(display) == windows[0], "the second launch gives the window the keyboard focus")
        until(lambda: (windows[0], 1, 123456) in messages.read().activations,
              "the window asks the window manager for the focus with the time of the second launch")
        until(lambda: f'remove: ID="{startup_id}"' in messages.read().startup,
              "the second launch's startup feedback ends")

        # A copy that holds the lock and does not answer, as a hung or an ending one:
        # stopped here. The later launch tries twice, then tells the user.
        os.kill(first.pid, signal.SIGSTOP)
        try:
            told = subprocess.Popen([vantrel], env=env, stderr=subprocess.PIPE)
            box = until(lambda: [w for w in shown_windows(display, "Vantrel") if w not in windows],
                        "a launch that reaches no running copy shows a box")
            close(display, box[0])
            _, told_err = told.communicate(timeout=DEADLINE)
        finally:
            os.kill(first.pid, signal.SIGCONT)
        if told.returncode != 1:
            sys.exit(f"FAIL: the launch that reached no running copy ended with status {told.returncode}")
        if NO_ANSWER not in told_err.decode(errors="replace"):
            sys.exit("FAIL: the launch that reached no running copy said nothing on standard error: "
                     + told_err.decode(errors="replace"))

        # Signed out, the window shows the login screen: the e-mail field, and the
        # password field below it, where they stand before any answer moves them.
        # The build's console, on this machine, refuses the sign-in: none runs
        # there, or it knows no such account. A second one goes out and the window
        # is closed while it is under way.
        click(display, windows[0], 200, 395)
        type_keys(display, *"nobody")
        click(display, windows[0], 200, 443)
        type_keys(display, *"wrong", "Return")
        time.sleep(2)
        type_keys(display, "Return")
        close(display, windows[0])
        status = first.wait(timeout=DEADLINE)
        first = None
        if status != 0:
            sys.exit(f"FAIL: closing the window ended the process with status {status}")
        first_output.seek(0)
        written = first_output.read()
        if written:
            sys.exit("FAIL: the app wrote on its output between its start and its end:\n"
                     + written.decode(errors="replace"))
        print("launcher smoke test: ok")
    finally:
        if first is not None:
            first.kill()
            first.wait()
        xvfb.terminate()
        xvfb.wait()
