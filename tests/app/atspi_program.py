"""A running program as a screen reader finds it on the accessibility bus (AT-SPI): its
application object by its process id, and its objects by role and name. Shared by the walkers
beside it."""

import sys
import time

import pyatspi
from gi.repository import GLib


def application(pid):
    """The program's application object, or None while it is not on the bus."""
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application that went away while asked
            continue
    return None


def find(accessible, role, name, depth=0):
    """The first object below `accessible` (itself included) with this role name and name."""
    if accessible is None or depth > 40:
        return None
    try:
        if accessible.getRoleName() == role and accessible.name == name:
            return accessible
        for i in range(accessible.childCount):
            found = find(accessible.getChildAtIndex(i), role, name, depth + 1)
            if found is not None:
                return found
    except Exception:  # an object that went away while walked
        return None
    return None


def wait_for_objects(pid, wanted, deadline):
    """The program's objects for each (role, name) in `wanted`, once all are on the bus; None
    when the deadline (a time.monotonic() value) passes first."""
    while time.monotonic() < deadline:
        app = application(pid)
        found = [find(app, role, name) for role, name in wanted]
        if all(f is not None for f in found):
            return found
        time.sleep(0.2)
    return None


def run_steps(step, deadline, timed_out):
    """Runs the bus's event loop and calls `step()` every 100 ms within it, so that events reach
    the listeners between steps. `step` returns None to go on, or the walker's result to end
    with; at the deadline `timed_out()` tells what was missing and the result is 1."""
    result = {"code": 1}

    def tick():
        if time.monotonic() > deadline:
            print("timed out; " + timed_out(), file=sys.stderr)
            pyatspi.Registry.stop()
            return False
        code = step()
        if code is None:
            return True
        result["code"] = code
        pyatspi.Registry.stop()
        return False

    GLib.timeout_add(100, tick)
    pyatspi.Registry.start()
    return result["code"]
