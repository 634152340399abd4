#!/usr/bin/env python3
"""The real binary in an 80x25 pseudo-terminal under strace: what it writes
and which system calls it makes for the first screen, a burst of keys, a
typed key, a refused digit and a help page."""
import fcntl
import os
import pty
import re
import select
import struct
import sys
import tempfile
import termios

CALL = re.compile(r'^(\w+)\((.*)\)\s+= (-?\d+)')
BURST = b"5\x7f" * 1000 + b"7"


def drain(fd, quiet=0.3):
    while select.select([fd], [], [], quiet)[0]:
        try:
            if not os.read(fd, 1 << 16):
                return
        except OSError:
            return


def run(binary, log):
    pid, fd = pty.fork()
    if pid == 0:
        os.environ.update(TERM="xterm-256color", LANG="C.UTF-8")
        os.execvp("strace", ["strace", "-o", log, "-s", "4", binary])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    drain(fd, 1.0)
    for keys in (BURST, b"8", b"Z", b"Z", b"\x1bOP"):
        os.write(fd, keys)
        drain(fd)
    os.write(fd, b"\x1b")      # leave the help page
    drain(fd)
    os.write(fd, b"\x1b[21;3~")  # Alt-F10
    drain(fd)
    os.waitpid(pid, 0)


def stages(log):
    """The calls after each read of the keyboard, grouped by what it read."""
    calls = []
    with open(log) as f:
        for line in f:
            m = CALL.match(line)
            if m:
                calls.append((m.group(1), m.group(2), int(m.group(3))))
    groups = [("start-up", [])]
    for call in calls:
        name, args, _ = call
        if name == "read" and args.startswith("0,"):
            text = args.split('"')[1] if '"' in args else ""
            name = "burst" if text.startswith(("5", "\\177", "7")) else f"read {text}"
            if name != "burst" or groups[-1][0] != "burst":
                groups.append((name, []))
        groups[-1][1].append(call)
    return groups


def writes(calls):
    return [result for name, args, result in calls if name == "write" and args.startswith("1,")]


def main():
    binary = sys.argv[1]
    failures = []

    def check(ok, what):
        print(("ok   " if ok else "FAIL ") + what)
        if not ok:
            failures.append(what)

    with tempfile.TemporaryDirectory() as work:
        log = os.path.join(work, "strace.log")
        run(binary, log)
        groups = stages(log)
    names = [name for name, _ in groups]
    # start-up: the terminal's set-up from curses, then the first screen
    startup = writes(groups[0][1])
    check(len(startup) <= 2, f"start-up in {len(startup)} writes {startup}")
    # the burst: read in several chunks, one screen update at the end
    burst = [calls for name, calls in groups if name == "burst"]
    burst_calls = [c for calls in burst for c in calls]
    burst_writes = writes(burst_calls)
    check(len(burst) == 1, f"burst found ({names})")
    check(len(burst_writes) <= 2 and sum(burst_writes) <= 2048,
          f"burst of {len(BURST)} keys: {len(burst_writes)} writes, {sum(burst_writes)} bytes")
    typed = [calls for name, calls in groups if name == "read 8"][0]
    check(len(typed) <= 3, f"typed key: {len(typed)} calls {[c[0] for c in typed]}")
    check(len(writes(typed)) == 1, "typed key: one write")
    refused = [calls for name, calls in groups if name == "read Z"]
    check(len(refused) == 2, "two refused digits")
    again = writes(refused[1])
    check(sum(again) <= 3, f"refused digit with its message already shown: {sum(again)} bytes")
    check(not any(c[0] == "rt_sigaction" for calls in (typed, *refused) for c in calls), "no signal calls per key")
    help_page = [calls for name, calls in groups if name.startswith("read \\33")][0]
    help_writes = writes(help_page)
    check(len(help_writes) == 1 and sum(help_writes) <= 1300, f"help page: {help_writes} bytes")
    if failures:
        sys.exit(1)
    print("PASS")


if __name__ == "__main__":
    main()
