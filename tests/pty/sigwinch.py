# A signal while a key's bytes are split does not cut the wait for the rest:
# the bytes of F7, written in two parts with a SIGWINCH between them, give F7
# every time, whether the split comes after the lone ESC or inside the CSI.
# A try whose second part left later than the Esc wait allows (a loaded
# machine can hold this script back) proves nothing either way: it is not
# counted, and another try is made in its place.
import os
import shutil
import signal
import sys
import tempfile
import time

from ptyrun import TITLE, Session, fail, quit_with_alt_f10

TRIES = 20
ATTEMPTS = 200  # at most, for all tries together
SPLITS = [(b"\x1b", b"[18~"), (b"\x1b[1", b"8~")]
F7 = " -> key ch=0 scan=65 "
ON_TIME = 0.025  # seconds between the parts, well inside the program's Esc wait
SETTLE = 0.1  # seconds without a new key before a try's keys are read


def key_lines(log):
    with open(log) as lines:
        return [line.strip() for line in lines if " -> key " in line]


def keys_of_try(log, seen):
    """The key lines logged after the first seen ones, once they stop growing."""
    deadline = time.monotonic() + 10
    keys = key_lines(log)
    while time.monotonic() < deadline:
        time.sleep(SETTLE)
        now = key_lines(log)
        if len(now) > seen and now == keys:
            return now[seen:]
        keys = now
    fail("no key logged for a try")


def main(binary):
    work = tempfile.mkdtemp(prefix="tervan-sigwinch-")
    log = os.path.join(work, "keys.log")
    session = Session(binary, {"TERVAN_KEYLOG": log})
    try:
        session.wait_output(TITLE)
        time.sleep(0.3)
        attempts = 0
        for first, rest in SPLITS:
            counted = 0
            while counted < TRIES:
                attempts += 1
                if attempts > ATTEMPTS:
                    fail("fewer than %d tries in time out of %d" % (TRIES, ATTEMPTS))
                seen = len(key_lines(log))
                session.send(first)
                sent = time.monotonic()
                time.sleep(0.005)
                os.kill(session.pid, signal.SIGWINCH)
                time.sleep(0.010)
                session.send(rest)
                late = time.monotonic() - sent > ON_TIME
                keys = keys_of_try(log, seen)
                if late:
                    continue
                if len(keys) != 1 or F7 not in keys[0]:
                    fail("split %r: keys %s instead of F7" % (first, keys[:5]))
                counted += 1
        quit_with_alt_f10(session, "after the split keys")
    finally:
        session.close()
        shutil.rmtree(work)
    print("PASS")


if __name__ == "__main__":
    main(sys.argv[1])
