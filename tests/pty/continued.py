# A stop from outside (SIGSTOP, which the program cannot catch), then SIGCONT:
# the program takes the terminal again whatever the shell did to its modes
# meanwhile (raw modes and the start sequences, as at start-up) and redraws.
# During a long power the redraw after a continuation or a resize comes while
# it still runs, the notice on the screen.
# Usage: python3 continued.py PATH/TO/tervan
import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ptyrun  # noqa: E402

LONG_POWER = b"1.00000001^2147483647\r"
NOTICE = b"Calculating... (Esc cancels)"


def stop_from_outside(session, what):
    os.kill(session.pid, signal.SIGSTOP)
    report = session.wait_report(("stopped", "exited", "signaled"))
    if report is None or report[:2] != ("stopped", signal.SIGSTOP):
        ptyrun.fail("%s: the program did not stop (%r)" % (what, report))
    # The shell sets its own modes on a stopped job's terminal.
    subprocess.run(["stty", session.before.decode()], stdin=session.slave, check=True)


def redrawn_with(session, last, what):
    """The whole screen drawn again: the title first, then last."""
    output = session.wait_output(last)
    if output.find(ptyrun.TITLE) < 0 or output.find(ptyrun.TITLE) > output.rfind(last):
        ptyrun.fail("%s: the screen was not drawn again (got %r)" % (what, output[-300:]))


def main():
    binary = sys.argv[1]
    session = ptyrun.Session(binary)
    try:
        session.wait_output(ptyrun.TITLE)
        raw = session.modes()

        stop_from_outside(session, "SIGSTOP")
        session.take_output()
        os.kill(session.pid, signal.SIGCONT)
        output = session.wait_output(ptyrun.TITLE)
        for sequence in [ptyrun.ENTER_SCREEN] + ptyrun.START_MODES:
            if sequence not in output:
                ptyrun.fail("continuing did not send %r" % sequence)
        if session.modes() != raw:
            ptyrun.fail("after SIGSTOP and SIGCONT the terminal is not in the program's modes")

        session.send(LONG_POWER)
        session.wait_output(NOTICE)
        session.take_output()
        ptyrun.set_size(session.slave, 30, 100)
        redrawn_with(session, NOTICE, "a resize during the power")

        session.take_output()
        stop_from_outside(session, "SIGSTOP during the power")
        os.kill(session.pid, signal.SIGCONT)
        redrawn_with(session, NOTICE, "SIGCONT during the power")
        if session.modes() != raw:
            ptyrun.fail("after SIGCONT during the power the terminal is not in the program's modes")

        session.send(b"\x1b")
        session.wait_output(b"on cancelled")  # "Calculation cancelled" over "Calculating..."
        ptyrun.quit_with_alt_f10(session, "after the power was cancelled")
        if session.modes() != session.before:
            ptyrun.fail("stty -g after Alt-F10 differs from before the start")
    finally:
        session.close()
    print("PASS: SIGCONT after SIGSTOP takes the terminal again and redraws, also during a long power")


if __name__ == "__main__":
    main()
