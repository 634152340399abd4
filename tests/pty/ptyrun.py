# Runs the real binary on a pseudo-terminal as a job-control shell would: in
# its own process group, in the foreground of the terminal's session, with a
# parent (the "shell") that reports how it stopped or ended. The test holds
# the master side and reads what the program writes, or leaves it unread to
# block the program's output.
import fcntl
import os
import resource
import select
import signal
import struct
import subprocess
import sys
import termios
import threading
import time

# How long to wait for what should come at once. Generous: a loaded machine
# (the whole suite in parallel) can hold a process back for seconds, and the
# bound only costs time when something is wrong.
TIMEOUT = 60.0

# What start-up sends besides the curses screen, and what undoes it.
START_MODES = [b"\x1b[?1036h", b"\x1b[>4;2m", b"\x1b[>1u", b"\x1b[?2004h"]
UNDO_MODES = [b"\x1b[?2004l", b"\x1b[<u", b"\x1b[>4m", b"\x1b[?1036r"]
ENTER_SCREEN = b"\x1b[?1049h"  # TERM=xterm's smcup
LEAVE_SCREEN = b"\x1b[?1049l"  # and rmcup
TITLE = b"Morvex"
ALT_F10 = b"\x1b[21;3~"  # xterm's Alt-F10: the quit key


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def quit_with_alt_f10(session, when, prefix=b""):
    """Alt-F10 (after prefix) ends the program with status 0."""
    session.send(prefix + ALT_F10)
    report = session.wait_report(("exited", "signaled"))
    if report is None or report[:2] != ("exited", 0):
        fail("%s: the program did not end with status 0: %r" % (when, report))


def stty(fd):
    """The terminal's modes as `stty -g` prints them."""
    return subprocess.run(["stty", "-g"], stdin=fd, capture_output=True, check=True).stdout.strip()


def set_size(fd, rows, cols):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))


class Session:
    """One run of the binary. env: extra environment; read: whether the
    master is read continuously (False leaves the program's output blocked);
    leader: the binary is a session leader of its own on the terminal, with
    no job-control shell (as the command of a tmux pane or of ssh), so that
    the kernel discards the stops it would take by default."""

    def __init__(self, binary, env=None, read=True, rows=25, cols=80, leader=False):
        self.leader = leader
        self.master, slave = os.openpty()
        self.slave_name = os.ttyname(slave)
        set_size(slave, rows, cols)
        self.before = stty(slave)
        self.slave = slave
        self.output = bytearray()
        self.lock = threading.Lock()
        self.reports = []  # ("stopped"|"exited"|"signaled", number)
        environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": "xterm", "LANG": "C.UTF-8"}
        environment.update(env or {})
        report_read, report_write = os.pipe()
        error_read, error_write = os.pipe()
        shell = os.fork()
        if shell == 0:
            os.close(report_read)
            os.close(error_read)
            self._shell(binary, environment, report_write, error_write)
        os.close(report_write)
        os.close(error_write)
        self.shell = shell
        self.report_file = os.fdopen(report_read, "r")
        self.error_read = error_read
        line = self.report_file.readline().split()
        if not line:
            ready, _, _ = select.select([error_read], [], [], 1)
            fail((os.read(error_read, 4096) if ready else b"the shell around the binary ended").decode(errors="replace"))
        self.pid = int(line[1])
        self.report_thread = threading.Thread(target=self._read_reports, daemon=True)
        self.report_thread.start()
        self.reader = None
        if read:
            self.start_reading()

    # The "shell": a session leader whose child runs the binary in the
    # foreground (or, with leader, the child's own session). After the end it
    # reports whether the file description it shares with the binary was left
    # non-blocking.
    def _shell(self, binary, environment, report_write, error_write):
        try:
            if not self.leader:
                os.setsid()
            tty = os.open(self.slave_name, os.O_RDWR | (os.O_NOCTTY if self.leader else 0))
            if not self.leader:
                fcntl.ioctl(tty, termios.TIOCSCTTY, 0)
            signal.signal(signal.SIGTTOU, signal.SIG_IGN)
            child = os.fork()
            if child == 0 and self.leader:
                os.setsid()
                fcntl.ioctl(tty, termios.TIOCSCTTY, 0)
            elif child == 0:
                os.setpgid(0, 0)
                os.tcsetpgrp(tty, os.getpid())
            if child == 0:
                # Dispositions as a shell leaves them (Python ignores these two).
                for sig in (signal.SIGTTOU, signal.SIGPIPE, signal.SIGXFSZ):
                    signal.signal(sig, signal.SIG_DFL)
                for fd in (0, 1):
                    os.dup2(tty, fd)
                os.dup2(error_write, 2)
                resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
                os.execve(binary, [binary], environment)
            if not self.leader:
                try:
                    os.setpgid(child, child)
                except PermissionError:
                    pass  # the child has already put itself in its group and exec'ed
                os.tcsetpgrp(tty, child)
            os.write(report_write, b"pid %d\n" % child)
            while True:
                _, status = os.waitpid(child, os.WUNTRACED | os.WCONTINUED)
                if os.WIFSTOPPED(status):
                    os.write(report_write, b"stopped %d\n" % os.WSTOPSIG(status))
                elif os.WIFCONTINUED(status):
                    os.write(report_write, b"continued 0\n")
                elif os.WIFSIGNALED(status):
                    os.write(report_write, b"signaled %d\n" % os.WTERMSIG(status))
                    break
                else:
                    os.write(report_write, b"exited %d\n" % os.WEXITSTATUS(status))
                    break
            nonblocking = fcntl.fcntl(tty, fcntl.F_GETFL) & os.O_NONBLOCK
            os.write(report_write, b"nonblocking %d\n" % (1 if nonblocking else 0))
        except BaseException as error:
            os.write(error_write, b"the shell around the binary failed: %r\n" % (error,))
        finally:
            os._exit(0)

    def _read_reports(self):
        for line in self.report_file:
            kind, number = line.split()
            with self.lock:
                self.reports.append((kind, int(number), time.monotonic()))

    def _read_output(self, fd):
        try:
            while True:
                try:
                    data = os.read(fd, 65536)
                except OSError:
                    return
                if not data:
                    return
                with self.lock:
                    self.output += data
        finally:
            os.close(fd)

    def start_reading(self):
        # The reader has a descriptor of its own, which only it closes: after
        # close() the master's number may be given to the next session's
        # master, and a reader still using that number would take its output.
        if self.reader is None:
            self.reader = threading.Thread(target=self._read_output, args=(os.dup(self.master),), daemon=True)
            self.reader.start()

    def take_output(self):
        """Everything read since the last call."""
        with self.lock:
            data = bytes(self.output)
            self.output.clear()
        return data

    def wait_output(self, needle, timeout=TIMEOUT):
        """Wait until needle has arrived (since the last take_output); return all read."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with self.lock:
                if needle in self.output:
                    return bytes(self.output)
            time.sleep(0.02)
        fail("timed out waiting for %r; got %r" % (needle, bytes(self.output)[-400:]))

    def wait_report(self, kinds, timeout=TIMEOUT):
        """Wait for the next report of one of kinds; returns (kind, number, time)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with self.lock:
                for i, report in enumerate(self.reports):
                    if report[0] in kinds:
                        del self.reports[: i + 1]
                        return report
            time.sleep(0.005)
        return None

    def send(self, data):
        os.write(self.master, data)

    def stderr(self):
        chunks = []
        while True:
            ready, _, _ = select.select([self.error_read], [], [], 0.2)
            if not ready:
                break
            data = os.read(self.error_read, 65536)
            if not data:
                break
            chunks.append(data)
        return b"".join(chunks)

    def modes(self):
        return stty(self.slave)

    def close(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        try:
            os.waitpid(self.shell, 0)
        except ChildProcessError:
            pass
        for fd in (self.master, self.slave, self.error_read):
            try:
                os.close(fd)
            except OSError:
                pass


def run_to_end(binary, env, timeout=TIMEOUT):
    """Start the binary, wait until it ends by itself; returns the session
    (ended) and its final report."""
    session = Session(binary, env)
    report = session.wait_report(("exited", "signaled"), timeout)
    if report is None:
        session.close()
        fail("the program did not end by itself within %.0f s (env %r)" % (timeout, env))
    time.sleep(0.05)
    return session, report


def refused(binary, env, message):
    """The program must refuse with exactly this stderr line and touch nothing."""
    session, report = run_to_end(binary, env)
    try:
        if report[:2] != ("exited", 1):
            fail("%r: ended %r, not with status 1" % (env, report))
        error = session.stderr()
        if error != message:
            fail("%r: stderr %r, expected %r" % (env, error, message))
        output = session.take_output()
        if output:
            fail("%r: the program wrote to the terminal: %r" % (env, output[:200]))
        if session.modes() != session.before:
            fail("%r: the terminal modes changed" % (env,))
    finally:
        session.close()
