#!/usr/bin/env python3
"""Throughput and responsiveness of tervan beside bitwise, in one run.

Each program runs in its own pseudo-terminal of 80x25 with
TERM=xterm-256color. Three figures per program, then the ratio:
  - start-up: from the start of the process to the last byte of its first
    screen (median of several starts);
  - paste: 10,000 digit and Backspace keys written to the terminal as fast
    as it takes them, then one more digit; keys per second from the first
    byte written to the last byte of the final screen, and the bytes the
    program wrote meanwhile;
  - latency: one digit or Backspace at a time, from writing the key to the
    last byte of the answer (median).
Usage: bench/throughput.py [path/to/tervan] [path/to/bitwise]"""
import fcntl
import os
import pty
import select
import signal
import statistics
import struct
import sys
import termios
import time

PASTE_KEYS = 10000
STARTS = 21
LATENCY_KEYS = 200
BACKSPACE = b"\x7f"


class Program:
    """A program running in a pseudo-terminal of 80x25."""

    def __init__(self, argv):
        self.start = time.monotonic()
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.environ["TERM"] = "xterm-256color"
            os.environ["LANG"] = "C.UTF-8"
            os.environ.pop("TERVAN_KEYLOG", None)
            os.execv(argv[0], argv)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.last_byte = self.start
        self.received = 0

    def read_some(self, timeout):
        """Read what is there within timeout; False when nothing came."""
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return False
        try:
            chunk = os.read(self.fd, 1 << 16)
        except OSError:
            return False
        if not chunk:
            return False
        self.last_byte = time.monotonic()
        self.received += len(chunk)
        return True

    def drain(self, quiet):
        """Read until the output has been quiet for `quiet` seconds."""
        while self.read_some(quiet):
            pass

    def write_all(self, data):
        """Write data while reading the output, so that neither side stalls."""
        view = memoryview(data)
        while view:
            ready_r, ready_w, _ = select.select([self.fd], [self.fd], [], 1)
            if ready_r:
                self.read_some(0)
            if ready_w:
                n = os.write(self.fd, view[:4096])
                view = view[n:]

    def stop(self):
        os.kill(self.pid, signal.SIGTERM)
        self.drain(0.05)
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def start_up(programs):
    """Seconds from the start to the last byte of the first screen, for each
    program: the starts take turns, so that both see the same machine."""
    times = [[] for _ in programs]
    for _ in range(STARTS):
        for argv, program_times in zip(programs, times):
            program = Program(argv)
            program.drain(0.3)
            program_times.append(program.last_byte - program.start)
            program.stop()
    return [statistics.median(t) for t in times]


def paste(argv):
    """Keys per second and bytes written for the pasted keys."""
    program = Program(argv)
    program.drain(0.3)
    keys = (b"5" + BACKSPACE) * (PASTE_KEYS // 2) + b"7"
    before = program.received
    begin = time.monotonic()
    program.write_all(keys)
    program.drain(0.5)
    seconds = program.last_byte - begin
    written = program.received - before
    program.stop()
    return len(keys) / seconds, written


def latency(argv):
    """Median seconds from a key to the last byte of its answer."""
    program = Program(argv)
    program.drain(0.3)
    times = []
    for i in range(LATENCY_KEYS):
        key = b"5" if i % 2 == 0 else BACKSPACE
        sent = time.monotonic()
        os.write(program.fd, key)
        program.drain(0.03)
        times.append(program.last_byte - sent)
    program.stop()
    return statistics.median(times)


def main():
    tervan = sys.argv[1] if len(sys.argv) > 1 else "build/tervan"
    bitwise = sys.argv[2] if len(sys.argv) > 2 else "/usr/bin/bitwise"
    rows = []
    figures = {}
    programs = (("tervan", [tervan]), ("bitwise", [bitwise]))
    starts = start_up([argv for _, argv in programs])
    for (name, argv), start in zip(programs, starts):
        keys_per_s, written = paste(argv)
        figures[name] = {
            "start-up to first screen (ms)": start * 1000,
            "paste: keys per second": keys_per_s,
            "paste: bytes written": written,
            "per-key latency median (ms)": latency(argv) * 1000,
        }
    print(f"{'figure':34} {'tervan':>12} {'bitwise':>12} {'ratio':>8}")
    for figure in figures["tervan"]:
        t = figures["tervan"][figure]
        b = figures["bitwise"][figure]
        ratio = t / b if b else float("inf")
        rows.append(f"{figure:34} {t:12.2f} {b:12.2f} {ratio:7.2f}x")
    print("\n".join(rows))


if __name__ == "__main__":
    main()
