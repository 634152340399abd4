# A signal while a key's bytes are split does not cut the wait for the rest:
# the bytes of F7, written in two parts with a SIGWINCH between them, give F7
# every time, whether the split comes after the lone ESC or inside the CSI.
import os
import shutil
import signal
import sys
import tempfile
import time

from ptyrun import TITLE, Session, fail

TRIES = 20
SPLITS = [(b"\x1b", b"[18~"), (b"\x1b[1", b"8~")]
F7 = " -> key ch=0 scan=65 "


def main(binary):
    work = tempfile.mkdtemp(prefix="tervan-sigwinch-")
    log = os.path.join(work, "keys.log")
    session = Session(binary, {"TERVAN_KEYLOG": log})
    try:
        session.wait_output(TITLE)
        time.sleep(0.3)
        for first, rest in SPLITS:
            for _ in range(TRIES):
                session.send(first)
                time.sleep(0.005)
                os.kill(session.pid, signal.SIGWINCH)
                time.sleep(0.010)
                session.send(rest)
                time.sleep(0.1)
        session.send(b"\x1b[21;3~")
        report = session.wait_report(("exited", "signaled"))
        if report is None or report[:2] != ("exited", 0):
            fail("the program did not end with status 0: %r" % (report,))
        with open(log) as lines:
            keys = [line.strip() for line in lines if " -> key " in line]
        f7 = [line for line in keys if F7 in line]
        others = [line for line in keys if F7 not in line][:-1]  # the last is Alt-F10
        if len(f7) != TRIES * len(SPLITS) or others:
            fail("%d of %d F7, other keys: %s" % (len(f7), TRIES * len(SPLITS), others[:5]))
    finally:
        session.close()
        shutil.rmtree(work)
    print("PASS")


if __name__ == "__main__":
    main(sys.argv[1])
