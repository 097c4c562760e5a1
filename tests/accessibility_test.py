"""The built program read through the accessibility bus, as a screen reader reads it, against the
tables of docs/accessibility.md: every control of the window, the three popup menus and the boxes.
Run inside an X server and a session bus of its own, with the interpreter python3-pyatspi is
installed for:
    x_server.sh dbus-run-session -- /usr/bin/python3 accessibility_test.py MALADIES DOC
Every wait is bounded; a step that does not happen fails within PATIENCE seconds."""

import ctypes
import difflib
import os
import re
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import Atspi, GLib

PATIENCE = 20
# Roles that only group other controls: read as their content, they need no name.
CONTAINERS = {"filler", "frame", "panel"}
# What the list shows once the first item of each menu is chosen.
FIRST_ITEM_LINES = {
    "Partieducorps1": "1: tête //2: bras\n3: corps //4: jambes\n0 : tout",
    "Dfinitiondunom1": "Définissez le nom de la maladie",
    "Dfinitiondescaractres1": "Définition des caractères à retrouver",
}


class Failure(Exception):
    pass


def wait_for(what, condition):
    """The first true value of condition(), polled while the bus's events are dispatched. An
    object that goes while it is read (a box closing) fails the read only: it is read again."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + PATIENCE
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
            raise Failure(f"within {PATIENCE} s, {what}{last_error}")
        time.sleep(0.05)


def hold_display():
    """A connection to the X server for as long as the test runs. The server resets when its last
    client leaves, and drops whoever connects meanwhile: the bus library's look-up of the bus on
    the root window is such a passing client, and the program could connect just then."""
    xcb = ctypes.CDLL("libxcb.so.1")
    xcb.xcb_connect.restype = ctypes.c_void_p
    xcb.xcb_connection_has_error.argtypes = [ctypes.c_void_p]
    connection = xcb.xcb_connect(None, None)
    if xcb.xcb_connection_has_error(connection):
        raise Failure(f"no X server on {os.environ.get('DISPLAY')}")
    return connection


def doc_tables(path):
    """The rows of each section's table, by section title: (control, role, name, text)."""
    tables = {}
    rows = None
    with open(path, encoding="utf-8") as doc:
        for line in doc:
            if line.startswith("## "):
                rows = tables.setdefault(line[3:].strip(), [])
            elif line.startswith("| `") and rows is not None:
                cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
                control = re.match(r"`(\w+)`", cells[0]).group(1)
                name = " " if cells[2] == "(blank)" else cells[2]
                rows.append((control, cells[1], name, cells[3]))
    return tables


def children(node):
    """The children as they are now: one that went since the count was read is left out."""
    found = (node.getChildAtIndex(i) for i in range(node.childCount))
    return [child for child in found if child is not None]


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def controls(node):
    """Every control under node that shows, in the order of the tree, without the containers."""
    found = []
    for child in children(node):
        if not showing(child):
            continue
        if child.getRoleName() not in CONTAINERS:
            found.append(child)
        found.extend(controls(child))
    return found


def heard(node):
    return (node.getRoleName(), node.name, node.description)


def press(node):
    actions = node.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    if "Press" not in names:
        raise Failure(f"{node.name!r} cannot be pressed: {names}")
    actions.doAction(names.index("Press"))


def compare(what, seen, expected):
    if seen != expected:
        changes = difflib.ndiff([repr(e) for e in expected], [repr(s) for s in seen])
        lines = [line for line in changes if line[0] in "-+"]
        raise Failure(f"{what} differs from docs/accessibility.md (-), as heard (+):\n" +
                      "\n".join(lines))


class Program:
    """The program in an empty folder of its own (so that the initialisation fails), on the bus;
    ended when the with block ends."""

    def __init__(self, maladies, folder):
        # Listened for before the program starts, which asks then which events have a listener:
        # one registered while it starts can be missed, and no menu would ever be heard.
        self.shown = []  # popup menus, as they come to show
        pyatspi.Registry.registerEventListener(self.on_showing, "object:state-changed:showing")
        environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        self.stderr = os.path.join(folder, "stderr")
        with open(self.stderr, "w") as stderr:
            self.process = subprocess.Popen(
                [maladies], cwd=folder, env=environment, stdout=subprocess.DEVNULL, stderr=stderr)

    def __enter__(self):
        self.app = wait_for("the program did not come on the bus", self.find_app)
        # Read every property from the program itself, not from what the bus library kept.
        self.app.set_cache_mask(Atspi.Cache.NONE)
        return self

    def __exit__(self, *_):
        self.process.kill()
        self.process.wait()

    def errors(self):
        with open(self.stderr) as stderr:
            return stderr.read()

    def find_app(self):
        if self.process.poll() is not None:
            raise Failure(f"the program ended with status {self.process.returncode}")
        desktop = pyatspi.Registry.getDesktop(0)
        for app in children(desktop):
            if app.get_process_id() == self.process.pid:
                return app
        return None

    def on_showing(self, event):
        if event.detail1 == 1 and event.source.getRoleName() == "popup menu":
            self.shown.append(event.source)

    def window(self, name):
        for child in children(self.app):
            if child.name == name and showing(child):
                return child
        return None

    def alert(self):
        return next((c for c in children(self.app) if c.getRoleName() == "alert"), None)


def check_window(program, expected):
    form = wait_for("no window « Expert » on the bus", lambda: program.window("Expert"))
    found = wait_for(
        "the window did not show all its controls",
        lambda: (c := controls(form)) and len(c) >= len(expected) and c)
    for control in found:
        role, name, description = heard(control)
        if not name:
            raise Failure(f"a {role} has no name: {heard(control)}")
        if role == "push button" and not description:
            raise Failure(f"the button {name!r} has no description")
    compare("The window", [heard(c) for c in found], [row[1:] for row in expected])
    return {row[0]: control for row, control in zip(expected, found)}


def check_menus(program, rows, window_controls):
    memo = window_controls["Memo1"]
    menus = []
    for row in rows:
        if row[1] == "popup menu":
            menus.append((row, []))
        else:
            menus[-1][1].append(row)
    for menu_row, item_rows in menus:
        _, _, menu_name, _ = menu_row
        opener = next(c for c in window_controls.values() if c.name == menu_name)
        program.shown.clear()
        press(opener)
        menu = wait_for(f"« {menu_name} » opened no popup menu",
                        lambda: next((m for m in program.shown if m.name == menu_name), None))
        items = children(menu)
        for item in items:
            if not item.description:
                raise Failure(f"the item {item.name!r} has no description")
        compare(f"The menu « {menu_name} »", [heard(menu)] + [heard(i) for i in items],
                [menu_row[1:]] + [row[1:] for row in item_rows])
        press(items[0])
        wait_for(f"the menu « {menu_name} » stayed open", lambda: not showing(menu))
        lines = FIRST_ITEM_LINES[item_rows[0][0]]
        text = memo.queryText()
        wait_for(f"after « {items[0].name} », the list does not read {lines!r}",
                 lambda: text.getText(0, -1) == lines)


def check_boxes(program, rows, window_controls):
    for control, role, name, text in rows:
        opener = window_controls[control]
        press(opener)

        def box_with_button():
            box = program.alert()
            buttons = box and [c for c in controls(box) if c.getRoleName() == "push button"]
            return buttons and (box, buttons)

        box, buttons = wait_for(f"« {opener.name} » opened no box", box_with_button)
        labels = [c.name for c in controls(box) if c.getRoleName() == "label" and c.name]
        compare(f"The box of « {opener.name} »",
                [(box.getRoleName(), box.name, labels, [b.name for b in buttons])],
                [(role, name, [text], ["OK"])])
        press(buttons[0])
        wait_for(f"the box of « {opener.name} » stayed open", lambda: program.alert() is None)


def main(maladies, doc):
    display = hold_display()  # closed as main returns
    tables = doc_tables(doc)
    Atspi.set_timeout(PATIENCE * 1000, PATIENCE * 1000)
    with tempfile.TemporaryDirectory() as folder:
        program = Program(maladies, folder)
        try:
            with program:
                window_controls = check_window(program, tables["The window"])
                check_menus(program, tables["The popup menus"], window_controls)
                check_boxes(program, tables["The boxes"], window_controls)
        except Failure as failure:
            print(f"FAIL: {failure}\n--- the program's standard error:\n{program.errors()}")
            return 1
    print("accessibility test passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
