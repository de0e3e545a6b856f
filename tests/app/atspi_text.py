#!/usr/bin/python3
"""Looks for a text in what a program publishes on the accessibility bus (AT-SPI), as a screen
reader walks it: the accessible names and the text of every object of the program's tree.

usage: atspi_text.py PID TEXT TIMEOUT_SECONDS
Exits 0 once TEXT is found, 1 when the time runs out (the tree it saw goes to stderr)."""

import sys
import time

from atspi_program import application


def texts(accessible, depth=0):
    """The names and texts of an object and of everything below it, with their roles."""
    if accessible is None or depth > 80:
        return
    try:
        role = accessible.getRoleName()
        yield depth, role, accessible.name or ""
        try:
            yield depth, role, accessible.queryText().getText(0, -1)
        except NotImplementedError:
            pass
        count = accessible.childCount
    except Exception:  # an object that went away while walked
        return
    for i in range(count):
        try:
            child = accessible.getChildAtIndex(i)
        except Exception:
            continue
        yield from texts(child, depth + 1)


def main():
    pid, wanted, timeout = int(sys.argv[1]), sys.argv[2], float(sys.argv[3])
    deadline = time.monotonic() + timeout
    seen = []
    while time.monotonic() < deadline:
        seen = list(texts(application(pid)))
        if any(wanted in text for _, _, text in seen):
            return 0
        time.sleep(0.2)
    for depth, role, text in seen:
        if text:
            print("  " * depth + role + ": " + text[:80], file=sys.stderr)
    print("not found: " + wanted, file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
