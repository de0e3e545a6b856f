#!/usr/bin/python3
"""Moves through the folder tree of a running program as a screen reader user does (a click on
the tree's first row, then the Down key, with xdotool) and records the focus events the program
sends over the accessibility bus (AT-SPI), as the Orca screen reader hears them.

usage: atspi_tree_focus.py PID FILE_IN_HOME TIMEOUT_SECONDS
Exits 0 when the tree reports the row the user moved to and the file list, which fills with the
home folder as the tree moves (FILE_IN_HOME appears in it), reports nothing; 1 otherwise."""

import subprocess
import sys
import time

import pyatspi

from atspi_program import run_steps, wait_for_objects


def names(accessible):
    try:
        return [accessible.getChildAtIndex(i).name for i in range(accessible.childCount)]
    except Exception:
        return []


def main():
    pid, in_home, timeout = int(sys.argv[1]), sys.argv[2], float(sys.argv[3])
    deadline = time.monotonic() + timeout
    found = wait_for_objects(pid, [("tree", "Folders"), ("tree", "Files")], deadline)
    if found is None:
        print("the folder tree or the file list is not on the bus", file=sys.stderr)
        return 1
    tree, files = found

    focused = []  # (parent, object) of every focus event, in order: a row in its control, or
    # the control itself in the window

    def on_focus(event):
        if not event.detail1:
            return
        try:
            source = event.source
            parent = source.parent
            focused.append((parent.name if parent is not None else "", source.name))
        except Exception:
            focused.append(("?", "?"))

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    state = {"step": "click", "moved_at": 0}

    def step():
        if state["step"] == "click":
            first = tree.getChildAtIndex(1)  # the first row, after the column header
            box = first.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2),
                            str(box.y + box.height // 2), "click", "1"], check=True)
            state["step"] = "wait for the tree"
        elif state["step"] == "wait for the tree":
            if any("Folders" in (control, row) for control, row in focused):
                state["moved_at"] = len(focused)
                subprocess.run(["xdotool", "key", "Down"], check=True)
                state["step"] = "wait for the move"
        elif state["step"] == "wait for the move":
            # The file list fills as the tree moves; asking it is a round trip to the program,
            # after which every event it sent while filling has arrived.
            moved = focused[state["moved_at"]:]
            if in_home in names(files) and ("Folders", "Home") in moved:
                state["step"] = "check"
        elif state["step"] == "check":
            moved = focused[state["moved_at"]:]
            heard = [row for control, row in moved if "Files" in (control, row)]
            if heard:
                print("the file list reported focus on " + repr(heard) + " while the user moved "
                      "in the tree", file=sys.stderr)
                return 1
            return 0
        return None

    return run_steps(step, deadline,
                     lambda: "at step " + state["step"] + "; focus went to " + repr(focused))


if __name__ == "__main__":
    sys.exit(main())
