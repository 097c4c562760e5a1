"""The window manager of the tests that drive the window as a desktop does: openbox gives a
window that opens the keyboard, and gives it back to the window when a box over it closes, where
an X server alone leaves the keyboard to no window."""

import subprocess
import time


def start(log, patience, environment=None):
    """openbox, once it has taken the screen (it names itself on the root window), its output
    into the file log; the caller ends it."""
    with open(log, "w") as output:
        process = subprocess.Popen(["openbox", "--sm-disable"], stdout=output,
                                   stderr=subprocess.STDOUT, env=environment)
    deadline = time.monotonic() + patience
    while True:
        found = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                               capture_output=True, text=True)
        if "window id" in found.stdout:
            return process
        if process.poll() is not None or time.monotonic() > deadline:
            process.kill()
            process.wait()
            with open(log, errors="replace") as output:
                raise RuntimeError(f"the window manager did not start: {output.read()}")
        time.sleep(0.05)
