# In a window too small for the calculator only the quit key passes, in
# every form a terminal or a person sends it: Alt-F10 with modifiers, Esc
# and F10 in one read, in two reads within the escape timeout, typed one
# after the other, and the main screen's Esc Esc 0. F10 alone, after Esc Esc
# or more than a second after the Esc does not quit, nor does Esc 0 (F10).
import os
import shutil
import sys
import tempfile
import time

from ptyrun import TIMEOUT, Session, fail

# A pause this long or longer stands for keys typed one by one: the next key
# is sent only once the program has taken the one before (its key log grew),
# so that on a loaded machine the two never reach it in one read.
TYPED = 0.1
HUMAN = 0.2  # between keys typed at human speed: well inside the second

# (label, [(bytes, pause after them in seconds)])
QUIT_FORMS = [
    ("Alt-F10", [(b"\x1b[21;3~", 0)]),
    ("Alt-Shift-F10", [(b"\x1b[21;4~", 0)]),
    ("Esc F10 in one read", [(b"\x1b\x1b[21~", 0)]),
    ("Esc F10 in two reads", [(b"\x1b", 0.01), (b"\x1b[21~", 0)]),
    ("Esc, then F10 at human speed", [(b"\x1b", HUMAN), (b"\x1b[21~", 0)]),
    ("Esc, then Shift-F10 at human speed", [(b"\x1b", HUMAN), (b"\x1b[21;2~", 0)]),
    ("Esc Esc 0 at human speed", [(b"\x1b", HUMAN), (b"\x1b", HUMAN), (b"0", 0)]),
    ("Esc s F10 at human speed", [(b"\x1b", HUMAN), (b"s", HUMAN), (b"\x1b[21~", 0)]),
]
NOT_QUIT = [(b"\x1b[21~", HUMAN), (b"\x1b", HUMAN), (b"\x1b", HUMAN), (b"\x1b[21~", HUMAN), (b"7", TYPED),
            (b"\x1b", HUMAN), (b"0", HUMAN), (b"\x1b", 2.0), (b"\x1b[21~", HUMAN)]


def logged(log):
    try:
        with open(log) as lines:
            return sum(1 for _ in lines)
    except FileNotFoundError:
        return 0


def type_keys(session, log, writes):
    for data, pause in writes:
        before = logged(log)
        session.send(data)
        if pause >= TYPED:
            deadline = time.monotonic() + TIMEOUT
            while logged(log) == before:
                if time.monotonic() > deadline:
                    fail("the program did not take %r" % data)
                time.sleep(0.005)
        time.sleep(pause)


def main(binary):
    work = tempfile.mkdtemp(prefix="tervan-smallwindow-")
    try:
        run(binary, os.path.join(work, "keys.log"))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("PASS")


def run(binary, log):
    for rows, cols in ((10, 40), (5, 20)):
        for number, (label, writes) in enumerate(QUIT_FORMS):
            where = "%s in %dx%d" % (label, cols, rows)
            if os.path.exists(log):
                os.unlink(log)
            session = Session(binary, {"TERVAN_KEYLOG": log}, rows=rows, cols=cols)
            try:
                session.wait_output(b"enlarge")
                if number == 0:
                    type_keys(session, log, NOT_QUIT)
                    if session.wait_report(("exited", "signaled"), 0.5) is not None:
                        fail(where + ": ended before the quit key")
                type_keys(session, log, writes)
                report = session.wait_report(("exited", "signaled"))
                if report is None or report[:2] != ("exited", 0):
                    fail("%s: did not end with status 0: %r" % (where, report))
            finally:
                session.close()


if __name__ == "__main__":
    main(sys.argv[1])
