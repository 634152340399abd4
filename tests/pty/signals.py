# Every signal whose default action ends the process restores the terminal
# (modes, key protocols, bracketed paste, alternate screen) and then ends the
# process by that same signal, also when the terminal has stopped reading the
# program's output; so does a fault of the program's own.
# Usage: python3 signals.py PATH/TO/tervan
import os
import platform
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ptyrun  # noqa: E402

NAMES = ["HUP", "INT", "QUIT", "ILL", "TRAP", "ABRT", "BUS", "FPE", "USR1", "SEGV", "USR2", "PIPE", "ALRM",
         "TERM", "STKFLT", "XCPU", "XFSZ", "VTALRM", "PROF", "IO", "SYS", "PWR"]
SIGNALS = [getattr(signal, "SIG" + name) for name in NAMES if hasattr(signal, "SIG" + name)]
SIGNALS += [signal.SIGRTMIN, signal.SIGRTMAX]

# Without a reader the program's writes block; a healthy end takes well
# under 200 ms. The bound here only tells "ended" from "hung", with room for
# a loaded machine.
ENDED_WITHIN = 20.0
WRITE_SYSCALL = {"x86_64": 1, "aarch64": 64}.get(platform.machine())


def started(session):
    session.wait_output(ptyrun.TITLE)
    output = session.wait_output(ptyrun.START_MODES[-1])
    for mode in ptyrun.START_MODES + [ptyrun.ENTER_SCREEN]:
        if mode not in output:
            ptyrun.fail("start-up did not send %r" % mode)
    session.send(b"\x1b[2~")  # Insert: the block cursor, a cursor style to undo
    session.wait_output(b"\x1b[2 q")
    session.take_output()


def in_write(pid):
    """Whether the process sits in write(); None where that cannot be seen."""
    if WRITE_SYSCALL is None:
        return None
    try:
        with open("/proc/%d/syscall" % pid) as f:
            return f.read().split()[0] == str(WRITE_SYSCALL)
    except PermissionError:
        return None
    except (OSError, IndexError):
        return False


def block_output(session):
    """Make the program write more than the terminal takes: redraw the whole
    screen at alternating sizes until it sits in write() (or, where that
    cannot be seen, for a good while)."""
    for i in range(400):
        ptyrun.set_size(session.slave, 25 + i % 2, 80 + i % 2)
        os.kill(session.pid, signal.SIGWINCH)
        time.sleep(0.01)
        if i > 20 and in_write(session.pid):
            time.sleep(0.05)
            if in_write(session.pid):
                return
    if in_write(session.pid) is not None:
        ptyrun.fail("could not block the program's output")


def ended_by(session, sig, label):
    """Send sig; the program must end by it with the modes from before.
    Returns the seconds it took."""
    sent = time.monotonic()
    os.kill(session.pid, sig)
    report = session.wait_report(("exited", "signaled"), ENDED_WITHIN)
    if report is None:
        ptyrun.fail("%s: the program did not end within %.1f s" % (label, ENDED_WITHIN))
    kind, number, ended = report
    if (kind, number) != ("signaled", sig):
        ptyrun.fail("%s: ended %s %d, not by the signal" % (label, kind, number))
    if session.modes() != session.before:
        ptyrun.fail("%s: stty -g differs after the end" % label)
    return ended - sent


def check_undone(output, label):
    for mode in [b"\x1b[0 q"] + ptyrun.UNDO_MODES + [ptyrun.LEAVE_SCREEN]:
        if mode not in output:
            ptyrun.fail("%s: the way out's %r never reached the terminal (tail %r)" % (label, mode, output[-200:]))


def reading_run(binary, sig):
    label = signal.Signals(sig).name
    session = ptyrun.Session(binary)
    try:
        started(session)
        if session.modes() == session.before:
            ptyrun.fail("%s: raw mode was not set" % label)
        ended_by(session, sig, label)
        check_undone(session.wait_output(ptyrun.LEAVE_SCREEN), label)
    finally:
        session.close()


def blocked_run(binary, sig):
    label = "%s with blocked output" % signal.Signals(sig).name
    session = ptyrun.Session(binary, read=False)
    try:
        # Read start-up by hand, then no more until the end.
        deadline = time.monotonic() + ptyrun.TIMEOUT
        seen = bytearray()
        while ptyrun.START_MODES[-1] not in seen or ptyrun.TITLE not in seen:
            if time.monotonic() > deadline:
                ptyrun.fail("%s: no start-up output" % label)
            seen += os.read(session.master, 65536)
        session.send(b"\x1b[2~")
        block_output(session)
        elapsed = ended_by(session, sig, label)
        session.start_reading()
        check_undone(session.wait_output(ptyrun.LEAVE_SCREEN), label)
        return elapsed
    finally:
        session.close()


def fault_run(binary):
    """A fault of the program's own (gdb sends it to address 0): the terminal
    is restored and the process ends by SIGSEGV."""
    session = ptyrun.Session(binary)
    try:
        started(session)
        subprocess.run(["gdb", "-p", str(session.pid), "-batch", "-ex", "set $pc = 0", "-ex", "detach"],
                       capture_output=True, timeout=60)
        report = session.wait_report(("exited", "signaled"), ENDED_WITHIN)
        if report is None or report[:2] != ("signaled", signal.SIGSEGV):
            ptyrun.fail("a fault: ended %r, not by SIGSEGV" % (report,))
        if session.modes() != session.before:
            ptyrun.fail("a fault: stty -g differs after the end")
        check_undone(session.wait_output(ptyrun.LEAVE_SCREEN), "a fault")
    finally:
        session.close()


def main():
    binary = sys.argv[1]
    for sig in SIGNALS:
        reading_run(binary, sig)
    if shutil.which("gdb"):
        fault_run(binary)
    else:
        print("note: no gdb, the program's own fault is left out")
    slowest = max(blocked_run(binary, sig) for sig in SIGNALS)
    print("PASS: %d signals restore the terminal and end the process by themselves; "
          "with blocked output the slowest end took %.0f ms" % (len(SIGNALS), slowest * 1000))


if __name__ == "__main__":
    main()
