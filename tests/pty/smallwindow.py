# In a window too small for the calculator only the quit key passes, in
# every form a terminal or a person sends it: Alt-F10 with modifiers, Esc
# and F10 in one read, in two reads within the escape timeout, typed one
# after the other, and the main screen's Esc Esc 0. F10 alone, after Esc Esc
# or more than a second after the Esc does not quit, nor does Esc 0 (F10).
import sys
import time

from ptyrun import Session, fail

# (label, [(bytes, pause after them in seconds)])
QUIT_FORMS = [
    ("Alt-F10", [(b"\x1b[21;3~", 0)]),
    ("Alt-Shift-F10", [(b"\x1b[21;4~", 0)]),
    ("Esc F10 in one read", [(b"\x1b\x1b[21~", 0)]),
    ("Esc F10 in two reads", [(b"\x1b", 0.01), (b"\x1b[21~", 0)]),
    ("Esc, then F10 at human speed", [(b"\x1b", 0.3), (b"\x1b[21~", 0)]),
    ("Esc, then Shift-F10 at human speed", [(b"\x1b", 0.3), (b"\x1b[21;2~", 0)]),
    ("Esc Esc 0 at human speed", [(b"\x1b", 0.3), (b"\x1b", 0.3), (b"0", 0)]),
    ("Esc s F10 at human speed", [(b"\x1b", 0.3), (b"s", 0.3), (b"\x1b[21~", 0)]),
]
NOT_QUIT = [(b"\x1b[21~", 0.3), (b"\x1b", 0.3), (b"\x1b", 0.3), (b"\x1b[21~", 0.3), (b"7", 0.1),
            (b"\x1b", 0.3), (b"0", 0.3), (b"\x1b", 1.3), (b"\x1b[21~", 0.3)]


def type_keys(session, writes):
    for data, pause in writes:
        session.send(data)
        time.sleep(pause)


def main(binary):
    for rows, cols in ((10, 40), (5, 20)):
        for number, (label, writes) in enumerate(QUIT_FORMS):
            where = "%s in %dx%d" % (label, cols, rows)
            session = Session(binary, rows=rows, cols=cols)
            try:
                session.wait_output(b"enlarge")
                if number == 0:
                    type_keys(session, NOT_QUIT)
                    if session.wait_report(("exited", "signaled"), 0.1) is not None:
                        fail(where + ": ended before the quit key")
                type_keys(session, writes)
                report = session.wait_report(("exited", "signaled"), 3)
                if report is None or report[:2] != ("exited", 0):
                    fail("%s: did not end with status 0: %r" % (where, report))
            finally:
                session.close()
    print("PASS")


if __name__ == "__main__":
    main(sys.argv[1])
