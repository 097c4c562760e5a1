"""What the tests that drive the built program from outside share: a failure that says what did
not happen, a bounded wait, the X server held, and the accessibility bus read as a screen reader
reads it (the program's application, an object's children, a press). Imported from the folder of
the tests, beside window_manager.py."""

import ctypes
import os
import time

from gi.repository import GLib


class Failure(Exception):
    """A step that did not happen as it should; its text says what."""


def wait_for(what, condition, patience):
    """The first true value of condition(), polled while the bus's events are dispatched; a
    Failure saying what did not happen once patience seconds have gone. An object that goes while
    it is read (a box closing) fails the read only: it is read again."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + patience
    last_error = ""
    while True:
        while context.pending():
            context.iteration(False)
        try:
            value = condition()
        except GLib.GError as error:
            value, last_error = None, f" ({error})"
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"within {patience} s, {what}{last_error}")
        time.sleep(0.05)


def hold_display():
    """A connection to the X server for as long as the test runs. A server resets when its last
    client leaves, and drops whoever connects meanwhile: the bus library's look-up of the bus on
    the root window is such a passing client, and the program could connect just then."""
    xcb = ctypes.CDLL("libxcb.so.1")
    xcb.xcb_connect.restype = ctypes.c_void_p
    xcb.xcb_connection_has_error.argtypes = [ctypes.c_void_p]
    connection = xcb.xcb_connect(None, None)
    if xcb.xcb_connection_has_error(connection):
        raise Failure(f"no X server on {os.environ.get('DISPLAY')}")
    return connection


def children(node):
    """The children as they are now: one that went since the count was read is left out."""
    found = (node.getChildAtIndex(i) for i in range(node.childCount))
    return [child for child in found if child is not None]


def press(node):
    """The object's « Press » action, as a screen reader presses a button."""
    actions = node.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    if "Press" not in names:
        raise Failure(f"{node.name!r} cannot be pressed: {names}")
    actions.doAction(names.index("Press"))


def find_app(process):
    """The process's application on the bus, or None while it has not come there; a Failure once
    the process has ended."""
    import pyatspi  # here: a test that reads no bus starts no client of it

    if process.poll() is not None:
        raise Failure(f"the program ended with status {process.returncode}")
    for app in children(pyatspi.Registry.getDesktop(0)):
        if app.get_process_id() == process.pid:
            return app
    return None
