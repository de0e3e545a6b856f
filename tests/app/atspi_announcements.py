#!/usr/bin/python3
"""Plays, pauses and stops a running program through its media player interface (MPRIS, with
dbus-send) and records what it announces over the accessibility bus (AT-SPI): notifications
that appear (the Orca screen reader speaks those), and the play and pause buttons' checked
states.

usage: atspi_announcements.py PID TIMEOUT_SECONDS
Exits 0 when "Reading", "Paused" and "Stopped" are announced in turn, each with the buttons'
states that go with it; 1 otherwise."""

import subprocess
import sys
import time

import pyatspi

from atspi_program import run_steps, wait_for_objects

STEPS = [  # (the player's command, the announcement, play checked, pause checked)
    ("Play", "Reading", True, False),
    ("Pause", "Paused", False, True),
    ("Stop", "Stopped", False, False),
]


def checked(button):
    return button.getState().contains(pyatspi.STATE_CHECKED)


def player(command):
    subprocess.run(["dbus-send", "--session", "--type=method_call",
                    "--dest=org.mpris.MediaPlayer2.varedida", "/org/mpris/MediaPlayer2",
                    "org.mpris.MediaPlayer2.Player." + command], check=True)


def main():
    pid, timeout = int(sys.argv[1]), float(sys.argv[2])
    deadline = time.monotonic() + timeout
    found = wait_for_objects(pid, [("push button", "play"), ("push button", "pause")], deadline)
    if found is None:
        print("the play and pause buttons are not on the bus", file=sys.stderr)
        return 1
    play, pause = found

    announced = []

    def on_showing(event):
        try:
            if event.detail1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
                announced.append(event.source.name)
        except Exception:
            pass

    pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
    # As a screen reader does: the program tells of new names only to clients that listen for
    # them, and the names read are kept up to date by them.
    pyatspi.Registry.registerEventListener(lambda event: None,
                                           "object:property-change:accessible-name")
    state = {"step": 0, "sent": False, "heard": 0}

    def step():
        command, expected, play_checked, pause_checked = STEPS[state["step"]]
        if not state["sent"]:
            state["heard"] = len(announced)
            player(command)
            state["sent"] = True
            return None
        news = announced[state["heard"]:]
        if news != [expected]:
            if len(news) > 1 or (news and news[0] != expected):
                print("after " + command + ": announced " + repr(news), file=sys.stderr)
                return 1
            return None
        if checked(play) != play_checked or checked(pause) != pause_checked:
            print("after " + command + ": play checked " + str(checked(play)) +
                  ", pause checked " + str(checked(pause)), file=sys.stderr)
            return 1
        state["step"] += 1
        state["sent"] = False
        return 0 if state["step"] == len(STEPS) else None

    return run_steps(step, deadline, lambda: "announced " + repr(announced))


if __name__ == "__main__":
    sys.exit(main())
