#!/usr/bin/env python3
"""Measure what tervan writes to its terminal: bytes for the start-up screen
and per key for a digit, a base change and a calculation. Runs the binary in
a pseudo-terminal of 80x25 and counts the bytes that arrive after each key
until the output has been quiet for a moment."""
import fcntl
import os
import pty
import select
import struct
import sys
import termios
import time

QUIET_SECONDS = 0.3


def drain(fd, quiet=QUIET_SECONDS):
    """Read until nothing arrives for `quiet` seconds; return the bytes."""
    data = b""
    while True:
        ready, _, _ = select.select([fd], [], [], quiet)
        if not ready:
            return data
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            return data
        if not chunk:
            return data
        data += chunk


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/tervan"
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm-256color"
        os.environ["LANG"] = "C.UTF-8"
        os.execv(binary, [binary])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    start = time.monotonic()
    first = b""
    while b"Quit" not in first:  # the legend's last row is the end of the first screen
        ready, _, _ = select.select([fd], [], [], 5)
        if not ready:
            break
        first += os.read(fd, 65536)
    first_screen = time.monotonic() - start
    first += drain(fd)
    print(f"start-up: {len(first)} bytes, first full screen after {first_screen * 1000:.1f} ms")
    steps = [
        ("digit '7'", b"7"),
        ("digit '3'", b"3"),
        ("F8 (hex, current line)", b"\x1b[19~"),
        ("'+'", b"+"),
        ("digit '5'", b"5"),
        ("'=' (calculation)", b"="),
        ("shift-F2 (binary, all lines)", b"\x1b[1;2Q"),
    ]
    for label, keys in steps:
        os.write(fd, keys)
        out = drain(fd)
        print(f"{label}: {len(out)} bytes")
    os.write(fd, b"\x1b[21;3~")  # Alt-F10
    drain(fd)
    _, status = os.waitpid(pid, 0)
    print(f"exit status: {os.waitstatus_to_exitcode(status)}")


if __name__ == "__main__":
    main()
