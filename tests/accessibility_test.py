"""The built program read through the accessibility bus, as a screen reader reads it, against the
tables of docs/accessibility.md: every control of the window, every item of the three popup
menus and the boxes, with where the focus goes back after each; the list read-only to the bus.
Run inside an X server and a session bus of its own, with the interpreter python3-pyatspi is
installed for:
    x_server.sh dbus-run-session -- /usr/bin/python3 accessibility_test.py MALADIES DOC
Every wait is bounded; a step that does not happen fails within PATIENCE seconds."""

import difflib
import os
import re
import subprocess
import sys
import tempfile

import pyatspi
from gi.repository import Atspi, GLib

import window_manager
from atspi_support import Failure, children, hold_display, press
import atspi_support

PATIENCE = 20
# Roles that only group other controls: read as their content, they need no name.
CONTAINERS = {"filler", "panel"}
# Roles a screen reader takes for a window of its own: inside the window, it stops there and
# reads none of the controls below.
WINDOW_ROLES = {"alert", "dialog", "frame", "window"}
# What each menu item leaves: the lines of the list, or, with no base loaded, the error box.
SEARCH_FAILS = ("error", "'#0' n'est pas une valeur entière correcte.")
ITEM_RESULTS = {
    "Partieducorps1": ("list", "1: tête //2: bras\n3: corps //4: jambes\n0 : tout"),
    "Typedeliaisons1": ("list", "0: interface //1: environnement\n2: fonction //3: tout"),
    "Systmeconsidr1": ("list", "1: nerfs //2: sang //3: respiration\n"
                       "4: nerfs actions faciales //5: os et articulations //6: muscles\n"
                       "7: peau //8: sexe //9: digestion et urine\n0 : tout"),
    "Recherche1": SEARCH_FAILS,
    "Dfinitiondunom1": ("list", "Définissez le nom de la maladie"),
    "Recherche2": SEARCH_FAILS,
    "Dfinitiondescaractres1": ("list", "Définition des caractères à retrouver"),
    "Recherche3": SEARCH_FAILS,
}
ERROR_BOX = "Erreur : maladies"


def wait_for(what, condition):
    return atspi_support.wait_for(what, condition, PATIENCE)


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


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def controls(node):
    """Every control under node that shows, in the order of the tree, without the containers."""
    found = []
    for child in children(node):
        if not showing(child):
            continue
        role = child.getRoleName()
        if role in WINDOW_ROLES:
            raise Failure(f"{heard(child)}, inside « {node.name} », has the role of a window: a "
                          "screen reader stops there and reads nothing of what it holds")
        if role not in CONTAINERS:
            found.append(child)
        found.extend(controls(child))
    return found


def heard(node):
    return (node.getRoleName(), node.name, node.description)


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
        self.focused = None  # (role, name) of what took the focus last
        pyatspi.Registry.registerEventListener(self.on_showing, "object:state-changed:showing")
        pyatspi.Registry.registerEventListener(self.on_focused, "object:state-changed:focused")
        environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        self.stderr = os.path.join(folder, "stderr")
        self.stdout = os.path.join(folder, "stdout")
        with open(self.stderr, "w") as stderr, open(self.stdout, "w") as stdout:
            self.process = subprocess.Popen(
                [maladies], cwd=folder, env=environment, stdout=stdout, stderr=stderr)

    def __enter__(self):
        self.app = wait_for("the program did not come on the bus", self.find_app)
        # Read every property from the program itself, not from what the bus library kept.
        self.app.set_cache_mask(Atspi.Cache.NONE)
        return self

    def __exit__(self, *_):
        self.process.kill()
        self.process.wait()

    def console(self):
        with open(self.stdout, encoding="cp1252", errors="replace") as stdout:
            return stdout.read()

    def errors(self):
        with open(self.stderr) as stderr:
            return stderr.read()

    def find_app(self):
        return atspi_support.find_app(self.process)

    def on_showing(self, event):
        if event.detail1 == 1 and event.source.getRoleName() == "popup menu":
            self.shown.append(event.source)

    def on_focused(self, event):
        if event.detail1 == 1:
            self.focused = (event.source.getRoleName(), event.source.name)

    def wait_focus(self, control, after):
        """Until control has the focus, as the program says on the bus."""
        expected = (control.getRoleName(), control.name)
        wait_for(f"after {after}, the focus did not go to {expected} (it went last to "
                 f"{self.focused})", lambda: control.getState().contains(pyatspi.STATE_FOCUSED))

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


def give_focus(program, control):
    control.queryComponent().grabFocus()
    program.wait_focus(control, "a grab of the focus")


def close_error_box(program, message, after):
    """The error box, named as an error, with message as its text; closed with its OK button."""
    box, buttons = wait_for(f"{after} opened no box", lambda: box_with_button(program))
    labels = [c.name for c in controls(box) if c.getRoleName() == "label" and c.name]
    icons = [c.name for c in controls(box) if c.getRoleName() == "image"]
    compare(f"The box of {after}", [(box.name, icons, labels, [b.name for b in buttons])],
            [(ERROR_BOX, ["Erreur"], [message], ["OK"])])
    press(buttons[0])
    wait_for(f"the box of {after} stayed open", lambda: program.alert() is None)


def check_menus(program, rows, window_controls):
    """Every item of every menu, chosen as a user does: the focus on the button, the button
    pressed, the item pressed. The list then lists its choices from its first line, or the
    search fails (no base is loaded), and the focus is back on the button."""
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
        for index, (item_control, _, item_name, _) in enumerate(item_rows):
            give_focus(program, opener)
            program.shown.clear()
            press(opener)
            menu = wait_for(f"« {menu_name} » opened no popup menu",
                            lambda: next((m for m in program.shown if m.name == menu_name), None))
            # Named as it opens, from its place in the window.
            wait_for(f"« {menu_name} » did not take the focus as it opened (it went last to "
                     f"{program.focused})", lambda: program.focused == ("popup menu", menu_name))
            index_in_parent = menu.getIndexInParent()
            if index_in_parent < 0 or index_in_parent >= menu.parent.childCount or heard(
                    menu.parent.getChildAtIndex(index_in_parent)) != heard(menu):
                raise Failure(f"the open menu « {menu_name} » has no place among the children "
                              f"of its parent {heard(menu.parent)}")
            items = children(menu)
            for item in items:
                if not item.description:
                    raise Failure(f"the item {item.name!r} has no description")
            compare(f"The menu « {menu_name} »", [heard(menu)] + [heard(i) for i in items],
                    [menu_row[1:]] + [row[1:] for row in item_rows])
            press(items[index])
            wait_for(f"the menu « {menu_name} » stayed open", lambda: not showing(menu))
            kind, result = ITEM_RESULTS[item_control]
            after = f"« {item_name} » of « {menu_name} »"
            if kind == "error":
                close_error_box(program, result, after)
            else:
                text = memo.queryText()
                wait_for(f"after {after}, the list does not read {result!r}",
                         lambda: text.getText(0, -1) == result)
                if text.caretOffset != 0:
                    raise Failure(f"after {after}, the list's caret is at {text.caretOffset}, "
                                  "not on its first line, where a screen reader starts")
            program.wait_focus(opener, after)


def box_with_button(program):
    box = program.alert()
    buttons = box and [c for c in controls(box) if c.getRoleName() == "push button"]
    return buttons and (box, buttons)


def check_boxes(program, rows, window_controls):
    for control, role, name, text in rows:
        opener = window_controls[control]
        give_focus(program, opener)
        press(opener)
        if name == ERROR_BOX:
            close_error_box(program, text, f"« {opener.name} »")
            program.wait_focus(opener, f"the box of « {opener.name} »")
            continue
        box, buttons = wait_for(f"« {opener.name} » opened no box",
                                lambda: box_with_button(program))
        labels = [c.name for c in controls(box) if c.getRoleName() == "label" and c.name]
        compare(f"The box of « {opener.name} »",
                [(box.getRoleName(), box.name, labels, [b.name for b in buttons])],
                [(role, name, [text], ["OK"])])
        press(buttons[0])
        wait_for(f"the box of « {opener.name} » stayed open", lambda: program.alert() is None)
        program.wait_focus(opener, f"the box of « {opener.name} »")


def check_commands(program, window_controls):
    """Return in the field applies its value as « Valeur choisie » does, and the focus stays in
    the field; a command that shows no box leaves the focus on its button; one that fails, after
    its box, brings it back there."""
    field = window_controls["Donnee"]
    give_focus(program, field)
    echoes = program.console().count("Donnee\n")
    subprocess.run(["xdotool", "key", "Return"], timeout=PATIENCE, check=True)
    wait_for("Return in « Donnée » did not apply its value",
             lambda: program.console().count("Donnee\n") == echoes + 1)
    program.wait_focus(field, "Return in « Donnée »")
    apply = window_controls["Button5"]
    give_focus(program, apply)
    press(apply)
    wait_for("« Valeur choisie » did not apply the value",
             lambda: program.console().count("Donnee\n") == echoes + 2)
    program.wait_focus(apply, "« Valeur choisie »")
    following = window_controls["suivante"]
    give_focus(program, following)
    press(following)
    close_error_box(program, "'#0' n'est pas une valeur entière correcte.", "« suivante »")
    program.wait_focus(following, "the box of « suivante »")


def check_read_only_list(window_controls):
    """The list shows what the program put there: it offers a screen reader no writing, and a
    write asked of it all the same, straight through the bus, leaves its text as it was."""
    memo = window_controls["Memo1"]
    interfaces = memo.get_interfaces()
    if "EditableText" in interfaces:
        raise Failure(f"the read-only list offers the bus its writes: {interfaces}")
    try:
        memo.queryEditableText()
    except NotImplementedError:
        pass
    else:
        raise Failure("the read-only list can be asked for an editable text")
    text = memo.queryText()
    before = text.getText(0, -1)
    writes = {
        "SetTextContents": lambda: Atspi.EditableText.set_text_contents(memo, "écrit"),
        "InsertText": lambda: Atspi.EditableText.insert_text(memo, 0, "écrit", 5),
        "DeleteText": lambda: Atspi.EditableText.delete_text(memo, 0, 3),
        "CutText": lambda: Atspi.EditableText.cut_text(memo, 0, 3),
        "PasteText": lambda: Atspi.EditableText.paste_text(memo, 0),
    }
    for name, write in writes.items():
        try:
            write()
        except GLib.GError:
            pass  # refused
        if text.getText(0, -1) != before:
            raise Failure(f"{name} through the bus wrote into the read-only list: "
                          f"{text.getText(0, -1)!r}")


def main(maladies, doc):
    display = hold_display()  # closed as main returns
    tables = doc_tables(doc)
    Atspi.set_timeout(PATIENCE * 1000, PATIENCE * 1000)
    with tempfile.TemporaryDirectory() as folder:
        try:
            manager = window_manager.start(os.path.join(folder, "wm"), PATIENCE)
        except RuntimeError as error:
            print(f"FAIL: {error}")
            return 1
        program = Program(maladies, folder)
        try:
            with program:
                window_controls = check_window(program, tables["The window"])
                program.wait_focus(window_controls["Button7"], "the window opened")
                check_menus(program, tables["The popup menus"], window_controls)
                check_boxes(program, tables["The boxes"], window_controls)
                check_commands(program, window_controls)
                check_read_only_list(window_controls)
        except Failure as failure:
            print(f"FAIL: {failure}\n--- the program's standard error:\n{program.errors()}")
            return 1
        finally:
            manager.kill()
            manager.wait()
    print("accessibility test passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
