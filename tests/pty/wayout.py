# The way out and suspension while the terminal holds the program's output
# (a stopped or slow terminal): a signal that ends the process, sent while
# Alt-F10's way out waits for the terminal, ends it by that signal after the
# modes are restored, and the file description shared with the shell is not
# left non-blocking; SIGTSTP while an update waits stops the program with
# the modes restored, and SIGCONT takes the terminal again. Run as a session
# leader with no job-control shell (a tmux pane's command, ssh host tervan),
# SIGTSTP's stop is discarded by the kernel: the program goes on in its own
# modes on its screen, redrawn, and takes keys; a signal that ends the
# process as the terminal is taken again restores the modes just set.
# Usage: python3 wayout.py PATH/TO/tervan
import os
import shutil
import signal
import subprocess
import sys
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ptyrun  # noqa: E402

TRIES = 4
# Only tells "ended" from "hung", with room for a loaded machine.
ENDED_WITHIN = 20.0


def hold_output(session):
    """The terminal stops taking output, as after XOFF: every write waits."""
    termios.tcflow(session.slave, termios.TCOOFF)


def release_output(session):
    termios.tcflow(session.slave, termios.TCOON)


def started(session, label):
    session.wait_output(ptyrun.TITLE)
    session.wait_output(ptyrun.START_MODES[-1])
    time.sleep(0.2)  # the first screen written whole
    if session.modes() == session.before:
        ptyrun.fail("%s: raw mode was not set" % label)


def signal_during_way_out(binary, attempt):
    label = "SIGTERM during the way out (try %d)" % attempt
    session = ptyrun.Session(binary)
    try:
        started(session, label)
        hold_output(session)
        session.send(ptyrun.ALT_F10)
        time.sleep(0.03)
        os.kill(session.pid, signal.SIGTERM)
        report = session.wait_report(("exited", "signaled"), ENDED_WITHIN)
        if report is None or report[:2] != ("signaled", signal.SIGTERM):
            ptyrun.fail("%s: ended %r, not by SIGTERM" % (label, report))
        if session.modes() != session.before:
            ptyrun.fail("%s: stty -g differs after the end" % label)
        flags = session.wait_report(("nonblocking",), ENDED_WITHIN)
        if flags is None or flags[1] != 0:
            ptyrun.fail("%s: the shell's file description was left non-blocking" % label)
        release_output(session)
    finally:
        session.close()


def suspended_while_writing(binary):
    label = "SIGTSTP while an update waits"
    session = ptyrun.Session(binary)
    try:
        started(session, label)
        raw = session.modes()
        hold_output(session)
        session.send(b"42")  # its update waits for the terminal
        time.sleep(0.2)
        os.kill(session.pid, signal.SIGTSTP)
        report = session.wait_report(("stopped", "exited", "signaled"), ENDED_WITHIN)
        if report is None or report[:2] != ("stopped", signal.SIGTSTP):
            ptyrun.fail("%s: the program did not stop (%r)" % (label, report))
        if session.modes() != session.before:
            ptyrun.fail("%s: stty -g while stopped differs from before the start" % label)
        release_output(session)
        session.take_output()
        os.kill(session.pid, signal.SIGCONT)
        output = session.wait_output(ptyrun.TITLE)
        if ptyrun.ENTER_SCREEN not in output or b"42" not in session.wait_output(b"42"):
            ptyrun.fail("%s: continuing did not redraw the screen on the alternate screen" % label)
        deadline = time.monotonic() + ptyrun.TIMEOUT
        while session.modes() != raw:
            if time.monotonic() > deadline:
                ptyrun.fail("%s: the modes after continuing differ from those before" % label)
            time.sleep(0.02)
        ptyrun.quit_with_alt_f10(session, label)
    finally:
        session.close()


def orphaned_stop(binary):
    label = "SIGTSTP to a session leader"
    session = ptyrun.Session(binary, leader=True)
    try:
        started(session, label)
        raw = session.modes()
        session.take_output()
        os.kill(session.pid, signal.SIGTSTP)
        output = session.wait_output(ptyrun.TITLE)  # given back, taken again and redrawn
        if session.wait_report(("stopped",), 0.3) is not None:
            ptyrun.fail("%s: the kernel stopped it after all; the test needs an orphaned process group" % label)
        if output.rfind(ptyrun.ENTER_SCREEN) < output.rfind(ptyrun.LEAVE_SCREEN):
            ptyrun.fail("%s: left on the normal screen: %r" % (label, output[-300:]))
        if session.modes() != raw:
            ptyrun.fail("%s: the modes are not the program's after the discarded stop" % label)
        session.take_output()
        session.send(b"7")
        session.wait_output(b"7")
        ptyrun.quit_with_alt_f10(session, label)
        if session.modes() != session.before:
            ptyrun.fail("%s: stty -g after Alt-F10 differs from before the start" % label)
    finally:
        session.close()


def signal_while_taken_again(binary):
    """gdb stops the program just after its modes are set again after a
    discarded stop (the second tcsetattr: the first gives the terminal back)
    and sends SIGTERM there."""
    label = "SIGTERM as a discarded stop takes the terminal again"
    session = ptyrun.Session(binary, leader=True)
    try:
        started(session, label)
        commands = ["handle SIGTSTP nostop noprint pass", "break tcsetattr", "signal SIGTSTP", "continue",
                    "finish", "signal SIGTERM"]
        subprocess.run(["gdb", "-p", str(session.pid), "-batch"] + [a for c in commands for a in ("-ex", c)],
                       capture_output=True, timeout=60)
        report = session.wait_report(("exited", "signaled"), ENDED_WITHIN)
        if report is None or report[:2] != ("signaled", signal.SIGTERM):
            ptyrun.fail("%s: ended %r, not by SIGTERM" % (label, report))
        if session.modes() != session.before:
            ptyrun.fail("%s: stty -g differs after the end" % label)
    finally:
        session.close()


def main():
    binary = sys.argv[1]
    for attempt in range(1, TRIES + 1):
        signal_during_way_out(binary, attempt)
    suspended_while_writing(binary)
    orphaned_stop(binary)
    if shutil.which("gdb"):
        signal_while_taken_again(binary)
    else:
        print("note: no gdb, the signal as the terminal is taken again is left out")
    print("PASS: the way out under a signal with held output, a suspension while an update waits, "
          "and a discarded stop")


if __name__ == "__main__":
    main()
