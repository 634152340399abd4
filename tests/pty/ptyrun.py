# Runs the real binary on a pseudo-terminal of a chosen size for the pty
# tests: write bytes, wait for output, signal it, read its key log and its
# exit status. Imported by the tests in this directory.
import fcntl
import os
import select
import signal
import struct
import subprocess
import tempfile
import termios
import time


class Failure(Exception):
    pass


class Tervan:
    def __init__(self, binary, rows=25, cols=80, env=None):
        self.work = tempfile.mkdtemp(prefix='tervan-pty-')
        self.key_log = os.path.join(self.work, 'keys.log')
        master, slave = os.openpty()
        self.fd = master
        self.set_size(rows, cols)
        environment = {'PATH': os.environ.get('PATH', '/usr/bin:/bin'), 'TERM': 'xterm-256color',
                       'LANG': 'C.UTF-8', 'TERVAN_KEYLOG': self.key_log}
        environment.update(env or {})

        def controlling_terminal():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.process = subprocess.Popen([binary], stdin=slave, stdout=slave, stderr=slave, env=environment,
                                        preexec_fn=controlling_terminal, close_fds=True)
        os.close(slave)
        self.output = b''

    def set_size(self, rows, cols):
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack('HHHH', rows, cols, 0, 0))

    def read(self, seconds):
        """Collect output for a while."""
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select([self.fd], [], [], left)
            if not ready:
                return
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                return
            if not chunk:
                return
            self.output += chunk

    def wait_for(self, text, seconds=10):
        """Read until text has appeared in the output since the last call."""
        start = len(self.output)
        deadline = time.monotonic() + seconds
        while text not in self.output[start:]:
            if time.monotonic() > deadline:
                raise Failure('timed out waiting for %r' % text)
            self.read(0.05)

    def write(self, data):
        os.write(self.fd, data)

    def signal(self, number):
        os.kill(self.process.pid, number)

    def keys(self):
        """The key log's lines."""
        with open(self.key_log) as log:
            return log.read().splitlines()

    def peak_rss_kb(self):
        with open('/proc/%d/status' % self.process.pid) as status:
            for line in status:
                if line.startswith('VmHWM:'):
                    return int(line.split()[1])
        raise Failure('no VmHWM')

    def wait_exit(self, seconds=5):
        deadline = time.monotonic() + seconds
        while self.process.poll() is None:
            if time.monotonic() > deadline:
                raise Failure('the program did not end')
            self.read(0.05)
        return self.process.returncode

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        os.close(self.fd)
        for name in os.listdir(self.work):
            os.unlink(os.path.join(self.work, name))
        os.rmdir(self.work)
