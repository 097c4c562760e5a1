"""The console window of the built program read through the accessibility bus, as a screen reader
reads it: started as the desktop's menu starts it, under a window manager, the keys on « Auteur »
in « Expert » first; the console's name, its role and its state; and after each command the caret
on the first line the command wrote and, from there, the command's text as standard output got
it. Run inside an X server and a session bus of its own, with the interpreter python3-pyatspi is
installed for:
    x_server.sh dbus-run-session -- /usr/bin/python3 console_accessibility_test.py MALADIES BASE
Every wait is bounded; a step that does not happen fails within PATIENCE seconds."""

import os
import shutil
import subprocess
import sys
import tempfile

import pyatspi
from gi.repository import Atspi

import window_manager
from atspi_support import Failure, children, hold_display, press
import atspi_support

PATIENCE = 20
TITLE = "Console — maladies"


def wait_for(what, condition):
    return atspi_support.wait_for(what, condition, PATIENCE)


def find(node, role, name):
    """The first object under node with that role and name, depth first."""
    for child in children(node):
        if child.getRoleName() == role and child.name == name:
            return child
        found = find(child, role, name)
        if found is not None:
            return found
    return None


class Program:
    """maladies --fenetre-console in a folder holding the base, its standard output on a file
    there; ended when the with block ends."""

    def __init__(self, maladies, folder):
        # Listened for before the program starts, which asks then which events have a listener.
        self.carets = []
        self.focused = []  # (role, name, window) of each object that took the focus, in order
        pyatspi.Registry.registerEventListener(self.on_caret, "object:text-caret-moved")
        pyatspi.Registry.registerEventListener(self.on_focused, "object:state-changed:focused")
        environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        self.output = os.path.join(folder, "stdout")
        self.stderr = os.path.join(folder, "stderr")
        with open(self.output, "wb") as stdout, open(self.stderr, "w") as stderr:
            self.process = subprocess.Popen([maladies, "--fenetre-console"], cwd=folder,
                                            env=environment, stdout=stdout, stderr=stderr)

    def __enter__(self):
        self.app = wait_for("the program did not come on the bus", self.find_app)
        self.app.set_cache_mask(Atspi.Cache.NONE)
        return self

    def __exit__(self, *_):
        self.process.kill()
        self.process.wait()

    def errors(self):
        with open(self.stderr) as stderr:
            return stderr.read()

    def standard_output(self):
        with open(self.output, "rb") as output:
            return output.read().decode("cp1252")

    def find_app(self):
        return atspi_support.find_app(self.process)

    def on_caret(self, event):
        if event.source.getRoleName() == "text" and event.source.name == "Console":
            self.carets.append(event.detail1)

    def on_focused(self, event):
        if event.detail1 != 1:
            return
        window = event.source
        while window.parent is not None and window.parent.getRoleName() != "application":
            window = window.parent
        self.focused.append((event.source.getRoleName(), event.source.name, window.name))

    def window(self, name):
        return next((c for c in children(self.app) if c.name == name), None)


def check_first_focus(program):
    """The keys go first to « Auteur » in « Expert », as without the console window: a screen
    reader starts there, and the first thing it reads is the window of the commands."""
    first = wait_for("nothing took the focus", lambda: program.focused[:1])[0]
    if first != ("push button", "Auteur", "Expert"):
        raise Failure(f"the first to take the focus is {first}, not « Auteur » in « Expert » "
                      f"(then {program.focused[1:]})")


def check_console(program):
    window = wait_for(f"no window « {TITLE} » on the bus", lambda: program.window(TITLE))
    console = wait_for("no text named « Console » in it", lambda: find(window, "text", "Console"))
    states = console.getState()
    if states.contains(pyatspi.STATE_EDITABLE):
        raise Failure("the console is read as a text one can edit")
    if not states.contains(pyatspi.STATE_READ_ONLY):
        raise Failure("the console is not read as read-only")
    if not states.contains(pyatspi.STATE_MULTI_LINE):
        raise Failure("the console is not read as lines")
    return console


def run_command(program, console, button, expected):
    """Presses the button of « Expert »; the caret then stands on the first line the command
    wrote, and the text from there is what standard output got for it."""
    before = len(program.carets)
    text = console.queryText()
    start = text.characterCount
    press(button)
    wait_for(f"after « {button.name} », the caret did not move",
             lambda: len(program.carets) > before)
    wait_for(f"after « {button.name} », the caret is not at {start}",
             lambda: text.caretOffset == start and program.carets[-1] == start)
    caret = start
    new = wait_for(f"after « {button.name} », no new text",
                   lambda: text.getText(caret, -1) if text.characterCount > start else None)
    if new != expected:
        raise Failure(f"after « {button.name} », the console reads {new!r}, not {expected!r}")
    line, line_start, _ = text.getTextAtOffset(caret, pyatspi.TEXT_BOUNDARY_LINE_START)
    if line != expected.split("\n")[0] + "\n" or line_start != caret:
        raise Failure(f"the line at the caret reads {line!r} from {line_start}")
    output = wait_for("standard output did not get it all",
                      lambda: (o := program.standard_output()) and len(o) >= start + len(new) and o)
    if output[start:] != new:
        raise Failure(f"standard output got {output[start:]!r}, the console window {new!r}")


def main(maladies, base):
    display = hold_display()  # closed as main returns
    Atspi.set_timeout(PATIENCE * 1000, PATIENCE * 1000)
    with tempfile.TemporaryDirectory() as folder:
        shutil.copy(base, os.path.join(folder, "enr_mal_0.txt"))
        try:
            manager = window_manager.start(os.path.join(folder, "wm"), PATIENCE)
        except RuntimeError as error:
            print(f"FAIL: {error}")
            return 1
        program = Program(maladies, folder)
        try:
            with program:
                check_first_focus(program)
                console = check_console(program)
                expert = wait_for("no window « Expert » on the bus",
                                  lambda: program.window("Expert"))
                initialise = find(expert, "push button", "Initialisation du programme (une fois)")
                value = find(expert, "push button", "Valeur choisie")
                run_command(program, console, initialise,
                            "0\n0\n0\n\nLe programme est initialise\n"
                            "Les maladies sont enregistrees\n")
                run_command(program, console, value, "Donnee\n")
        except Failure as failure:
            print(f"FAIL: {failure}\n--- the program's standard error:\n{program.errors()}")
            return 1
        finally:
            manager.kill()
            manager.wait()
    del display
    print("console accessibility test passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
