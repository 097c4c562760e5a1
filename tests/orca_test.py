"""The built program heard through Orca, Debian's screen reader, as a blind user hears it, from the
keyboard alone, key by key, each key checked against what Orca then says: the README's search,
then the program as the desktop's menu starts it, with its console in a window of its own.
Orca runs with speech and braille off; what it would say is read from its debug output, one
"SPEECH OUTPUT" line an utterance. A window manager gives the window the focus, as a desktop
does. Run inside an X server and a session bus of its own, with the interpreter Orca is
installed for:
    x_server.sh dbus-run-session -- /usr/bin/python3 orca_test.py MALADIES BASE
Every wait is for something Orca says or the console shows, bounded; a step whose words do not
come fails within PATIENCE seconds and shows what was said instead."""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading

import window_manager
from atspi_support import Failure, wait_for

PATIENCE = 30
# Orca's own launcher, less its refusal to start beside another Orca of the same user: on a
# shared machine, that may be someone else's test, and each Orca here has buses of its own.
# Its debug output goes to standard error, a line at a time, where the test reads it.
ORCA = """
import runpy, sys
launcher = runpy.run_path("/usr/bin/orca", run_name="orca_launcher")
# run_path gives a copy of the launcher's globals: its functions look names up in their own.
launcher["main"].__globals__["otherOrcas"] = lambda: []
launcher["debug"].debugLevel = launcher["debug"].LEVEL_ALL
sys.argv = ["orca", "--user-prefs", sys.argv[1]]
sys.exit(launcher["main"]())
"""
# Speech and braille off; everything else as Orca comes.
SETTINGS = {
    "general": {"enableSpeech": False, "enableBraille": False, "enableBrailleMonitor": False},
    "pronunciations": {},
    "keybindings": {},
    "profiles": {"default": {"profile": ["Default", "default"]}},
}
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\w+)? ?\{.*\}$")
READY = "ORCA: Starting registry"

# The road, a key at a time (xdotool's names), with what Orca says after it, in order; between
# those, Orca may say more (the key itself, mostly). Orca speaks English here, the locale of the
# test: on a French desktop, « bouton » stands for "push button" and so on.
AUTHOR = "Auteur : l'équipe maladies, Atelier logiciel des maladies, 2026, Lyon"
ROAD = [
    # The window opens with the focus on « Auteur »; its box, read as it opens.
    (None, ["Expert.", "SYSTEME D'ANALYSE DES MALADIES label", "Auteur push button.",
            "Montre l'auteur du programme."]),
    ("space", ["alert  ", AUTHOR + ".", "OK push button."]),
    ("Return", ["Auteur push button.", "Montre l'auteur du programme."]),
    ("Tab", ["Reference push button.", "Montre les références médicales de la base."]),
    ("Tab", ["Initialisation du programme (une fois) push button.",
             "Charge la base et remet tous les critères à tout."]),
    # No base in the folder yet: the error box.
    ("space", ["alert Erreur : maladies.", "Fichier introuvable.", "OK push button."]),
    ("Return", ["Initialisation du programme (une fois) push button."]),
    ("base", []),  # the base comes into the folder
    ("space", ["console: Les maladies sont enregistrees"]),
    ("Tab", ["Recherche systémique push button.",
             "Ouvre le menu de la partie du corps, du type de liaison et du système."]),
    ("Tab", ["Recherche par orthographe push button.",
             "Ouvre le menu des caractères à retrouver dans le nom."]),
    ("Tab", ["Recherche par nom push button.", "Ouvre le menu du début du nom."]),
    ("space", ["Recherche par nom popup menu."]),
    ("Down", ["Définition du nom.", "La valeur tapée sera le début du nom."]),
    ("Return", ["Recherche par nom push button."]),
    ("Tab", ["Nombre d'actions maladies push button.",
             "Compte les lignes d'actions des maladies retenues."]),
    ("Tab", ["Nombre maladies push button.",
             "Compte les maladies retenues et en montre le total dans la liste."]),
    ("Tab", ["Choix possibles read only text.", "Définissez le nom de la maladie.",
             "Les valeurs possibles du critère choisi, ou le dernier total."]),
    ("Tab", ["Donnée text.", "Donnee selected.",
             "La valeur du critère choisi : un chiffre, ou tout ou partie du nom."]),
    ("shift+g", ["G "]),
    ("shift+r", ["R "]),
    ("shift+i", ["I "]),
    ("Tab", ["Valeur choisie push button.",
             "Applique au critère choisi la valeur du champ Donnée."]),
    ("Return", ["console: GRI"]),
    ("shift+Tab", ["Donnée text."]),
    ("shift+Tab", ["Choix possibles read only text."]),
    ("shift+Tab", ["Nombre maladies push button."]),
    ("shift+Tab", ["Nombre d'actions maladies push button."]),
    ("shift+Tab", ["Recherche par nom push button."]),
    ("space", ["Recherche par nom popup menu."]),
    ("Down", ["Définition du nom."]),
    ("Down", ["Recherche.", "Cherche la première maladie retenue."]),
    ("Return", ["Recherche par nom push button.", "console: GRIPPE;"]),
    ("Tab", ["Nombre d'actions maladies push button."]),
    ("Tab", ["Nombre maladies push button."]),
    ("Tab", ["Choix possibles read only text."]),
    ("Tab", ["Donnée text."]),
    ("Tab", ["Valeur choisie push button."]),
    ("Tab", ["suivante push button.", "Montre la maladie retenue suivante."]),
    # Each next match of the four records whose name starts with GRI, then the end.
    ("space", ["console: Denomination de la maladie : \nGRIPPE;"]),
    ("space", ["console: Denomination de la maladie : \nGRIPPE;"]),
    ("space", ["console: Denomination de la maladie : \nGRIPPE AVIAIRE;"]),
    ("space", ["console: Vous avez visualise toutes les maladies considerees"]),
    ("shift+Tab", ["Valeur choisie push button."]),
    ("shift+Tab", ["Donnée text."]),
    ("shift+Tab", ["Choix possibles read only text."]),
    ("shift+Tab", ["Nombre maladies push button."]),
    ("space", []),
    ("Tab", ["Choix possibles read only text.", "2 maladies sélectionnées."]),
    # « Recherche systémique »: the list of body parts, read line by line.
    ("shift+Tab", ["Nombre maladies push button."]),
    ("shift+Tab", ["Nombre d'actions maladies push button."]),
    ("shift+Tab", ["Recherche par nom push button."]),
    ("shift+Tab", ["Recherche par orthographe push button."]),
    ("shift+Tab", ["Recherche systémique push button."]),
    ("space", ["Recherche systémique popup menu."]),
    ("Down", ["Partie du corps.",
              "Liste les parties du corps ; la valeur tapée choisit la partie."]),
    ("Return", ["Recherche systémique push button."]),
    ("Tab", ["Recherche par orthographe push button."]),
    ("Tab", ["Recherche par nom push button."]),
    ("Tab", ["Nombre d'actions maladies push button."]),
    ("Tab", ["Nombre maladies push button."]),
    ("Tab", ["Choix possibles read only text.", "1: tête //2: bras."]),
    ("Down", ["3: corps //4: jambes"]),
    ("Down", ["0 : tout"]),
    ("Up", ["3: corps //4: jambes"]),
    ("ctrl+Home", ["1: tête //2: bras"]),
    # At a line's end Orca says nothing; Home then says the first letter, where the caret went.
    ("End", []),
    ("Home", ["1"]),
    ("ctrl+End", ["0 : tout"]),
]
# Started from the desktop's menu (--fenetre-console), the base already in its folder: « Expert »
# opens with the keys, as without the console window; after a command, F6 goes to the console,
# where Orca reads the command's first line, and on line by line; F6 goes back.
CONSOLE_ROAD = [
    (None, ["Expert.", "SYSTEME D'ANALYSE DES MALADIES label", "Auteur push button.",
            "Montre l'auteur du programme."]),
    ("Tab", ["Reference push button."]),
    ("Tab", ["Initialisation du programme (une fois) push button."]),
    ("space", ["console: Les maladies sont enregistrees"]),
    ("F6", ["Console — maladies frame.", "Console read only text.", "0."]),
    ("Down", ["0"]),
    ("Down", ["0"]),
    # An empty line: Orca says « blank » as a message, which it leaves out with speech off.
    ("Down", []),
    ("Down", ["Le programme est initialise"]),
    ("F6", ["Expert.", "Initialisation du programme (une fois) push button."]),
]


class Heard:
    """Every utterance of a process's debug output, as it comes, read on a thread of its own so
    that the process never waits on a full pipe."""

    def __init__(self, stream, ready):
        self.lines = []
        self.ready = False
        self.changed = threading.Condition()
        self.thread = threading.Thread(target=self.read, args=(stream, ready), daemon=True)
        self.thread.start()

    def read(self, stream, ready):
        for line in stream:
            spoken = SPOKEN.search(line.rstrip("\n"))
            with self.changed:
                if spoken:
                    self.lines.append(spoken.group(1))
                elif ready in line:
                    self.ready = True
                self.changed.notify_all()

    def wait(self, what, condition):
        with self.changed:
            if not self.changed.wait_for(condition, PATIENCE):
                raise Failure(f"within {PATIENCE} s, {what}")


class Console:
    """The program's standard output, a file read again as it grows."""

    def __init__(self, path):
        self.path = path

    def text(self):
        with open(self.path, encoding="cp1252", errors="replace") as console:
            return console.read()


def log_of(folder, name):
    with open(os.path.join(folder, name), errors="replace") as log:
        return log.read()


def walk(road, heard, console, folder, base, opened_at):
    """Each key of road, then its words, in order; a step with no key is the window opening,
    heard from opened_at on."""
    for key, expected in road:
        start_at = len(heard.lines) if key is not None else opened_at
        console_at = len(console.text())
        if key == "base":
            shutil.copy(base, os.path.join(folder, "enr_mal_0.txt"))
            continue
        # The modifiers are held until Orca has spoken, as a hand holds them a while: Orca tells
        # Ctrl+Home (the first line) from Home (the first letter) by the keys down when the
        # caret moves, which a loaded machine may tell it after the keys are all up.
        modifiers, _, name = (key or "").rpartition("+")
        if modifiers:
            xdotool("keydown", modifiers)
        try:
            if key is not None:
                xdotool("key", name)
            hear(expected, heard, start_at, console, console_at, key)
        finally:
            if modifiers:
                xdotool("keyup", modifiers)


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True, timeout=PATIENCE)


def hear(expected, heard, start_at, console, console_at, key):
    """Each of expected, in order, from start_at of what Orca said, or from console_at of the
    console for those that start with "console: "."""
    for said in expected:
        if said.startswith("console: "):
            line = said[len("console: "):]
            wait_console(console, console_at, line, key)
            continue
        what = f"after {key or 'the start'}, Orca did not say {said!r}"

        def found():
            nonlocal start_at
            if said in heard.lines[start_at:]:
                start_at += heard.lines[start_at:].index(said) + 1
                return True
            return False

        try:
            heard.wait(what, found)
        except Failure as failure:
            raise Failure(f"{failure}; it said: {heard.lines[start_at:]!r}") from None


def wait_console(console, since, line, key):
    try:
        wait_for(f"after {key}, the console did not show {line!r}",
                 lambda: line in console.text()[since:], PATIENCE)
    except Failure as failure:
        raise Failure(f"{failure}: {console.text()[since:][-400:]!r}") from None


def road_name(arguments):
    return "-".join(argument.strip("-") for argument in arguments) or "plain"


def run(maladies, arguments, road, heard, base, environment, work):
    """The program with arguments in a folder of its own, its road walked, then ended. Without
    arguments the base comes into the folder on the way, as the road says; with them, it is
    there from the start."""
    folder = os.path.join(work, "data")
    os.makedirs(folder)
    if arguments:
        shutil.copy(base, os.path.join(folder, "enr_mal_0.txt"))
    # As a user starts it: Orca has told the desktop that a screen reader runs, and the program
    # turns its accessibility on from that alone.
    opened_at = len(heard.lines)
    console = os.path.join(work, "console")
    with open(console, "w") as output, open(os.path.join(work, "stderr"), "w") as errors:
        program = subprocess.Popen([maladies, *arguments], cwd=folder, env=environment,
                                   stdout=output, stderr=errors)
    try:
        walk(road, heard, Console(console), folder, base, opened_at)
    except Failure as failure:
        raise Failure(f"{' '.join(['maladies', *arguments])}: {failure}\n--- the program's "
                      f"standard error:\n{log_of(work, 'stderr')}") from None
    finally:
        program.kill()
        program.wait()


def main(maladies, base):
    work = tempfile.mkdtemp()
    prefs = os.path.join(work, "orca")
    os.makedirs(prefs)
    with open(os.path.join(prefs, "user-settings.conf"), "w") as settings:
        json.dump(SETTINGS, settings)
    environment = dict(os.environ, LANG="C.UTF-8", LANGUAGE="", LC_ALL="C.UTF-8")
    environment.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
    processes = []
    try:
        try:
            processes.append(window_manager.start(os.path.join(work, "wm"), PATIENCE,
                                                  environment))
        except RuntimeError as error:
            raise Failure(str(error)) from None
        orca = subprocess.Popen(["/usr/bin/python3", "-c", ORCA, prefs], env=environment,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                                errors="replace")
        processes.append(orca)
        heard = Heard(orca.stderr, READY)
        heard.wait("Orca did not start", lambda: heard.ready)
        for arguments, road in (([], ROAD), (["--fenetre-console"], CONSOLE_ROAD)):
            run(maladies, arguments, road, heard, base, environment,
                os.path.join(work, road_name(arguments)))
    except Failure as failure:
        print(f"FAIL: {failure}")
        return 1
    finally:
        for process in reversed(processes):
            process.kill()
            process.wait()
        shutil.rmtree(work, ignore_errors=True)
    print(f"orca test passed: {len(ROAD) + len(CONSOLE_ROAD) - 2} keys, each heard")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
