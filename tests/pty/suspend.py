# Suspension from outside: SIGTSTP gives the terminal back exactly as on the
# way out (modes, key protocols, bracketed paste, cursor style, alternate
# screen) and stops the program; SIGCONT sets it all up again and redraws the
# whole screen. Ctrl-Z typed in the program is an ordinary key.
# Usage: python3 suspend.py PATH/TO/tervan
import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ptyrun  # noqa: E402

INSERT = b"\x1b[2~"
BLOCK_CURSOR = b"\x1b[2 q"
TERMINAL_CURSOR = b"\x1b[0 q"


def expect_all(output, sequences, what):
    for sequence in sequences:
        if sequence not in output:
            ptyrun.fail("%s did not send %r (got %r)" % (what, sequence, output[-300:]))


def suspend_and_continue(session, raw, round_number):
    what = "suspension %d" % round_number
    session.take_output()
    os.kill(session.pid, signal.SIGTSTP)
    report = session.wait_report(("stopped", "exited", "signaled"))
    if report is None or report[:2] != ("stopped", signal.SIGTSTP):
        ptyrun.fail("%s: the program did not stop (%r)" % (what, report))
    output = session.wait_output(ptyrun.LEAVE_SCREEN)
    expect_all(output, [TERMINAL_CURSOR] + ptyrun.UNDO_MODES + [ptyrun.LEAVE_SCREEN], what)
    if session.modes() != session.before:
        ptyrun.fail("%s: stty -g while stopped differs from before the start" % what)

    session.take_output()
    os.kill(session.pid, signal.SIGCONT)
    output = session.wait_output(b"42")  # the number typed: the whole screen drawn again
    output = session.wait_output(ptyrun.TITLE)
    expect_all(output, [ptyrun.ENTER_SCREEN] + ptyrun.START_MODES + [BLOCK_CURSOR], "continuing")
    if output.find(ptyrun.ENTER_SCREEN) > output.find(ptyrun.TITLE):
        ptyrun.fail("%s: the screen was drawn before entering the alternate screen" % what)
    deadline = time.monotonic() + ptyrun.TIMEOUT
    while session.modes() != raw:
        if time.monotonic() > deadline:
            ptyrun.fail("%s: the modes after continuing differ from those before suspending" % what)
        time.sleep(0.02)


def main():
    binary = sys.argv[1]
    session = ptyrun.Session(binary)
    try:
        session.wait_output(ptyrun.TITLE)
        session.send(INSERT + b"42")
        session.wait_output(BLOCK_CURSOR)
        session.wait_output(b"42")
        raw = session.modes()
        if raw == session.before:
            ptyrun.fail("raw mode was not set")
        for round_number in (1, 2):
            suspend_and_continue(session, raw, round_number)

        # Ctrl-Z typed: an ignored key; the program keeps running and answers.
        session.take_output()
        session.send(b"\x1a7")
        session.wait_output(b"427")
        if session.wait_report(("stopped",), 0.3) is not None:
            ptyrun.fail("Ctrl-Z typed stopped the program")

        ptyrun.quit_with_alt_f10(session, "after continuing")
        if session.modes() != session.before:
            ptyrun.fail("stty -g after Alt-F10 differs from before the start")
        expect_all(session.wait_output(ptyrun.LEAVE_SCREEN), ptyrun.UNDO_MODES, "Alt-F10")
    finally:
        session.close()
    print("PASS: SIGTSTP restores the terminal and stops, SIGCONT takes it again and redraws; Ctrl-Z is a key")


if __name__ == "__main__":
    main()
