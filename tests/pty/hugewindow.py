# A huge window costs no memory: the peak resident size stays under 16 MB
# with the window at 9999x9999, from the start or after a resize, or with
# huge LINES and COLUMNS on a terminal that reports 0x0, and the
# whole screen is drawn again when the window is 80x25 or larger once more.
# Prints the peak sizes it saw.
import sys
import time

from ptyrun import TIMEOUT, TITLE, Session, fail, set_size

PEAK_LIMIT_KB = 16 * 1024
SCREEN_TEXTS = [b"Morvex v. 1.00", b"F1   F2"]


def peak_rss_kb(session):
    with open("/proc/%d/status" % session.pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    fail("no VmHWM")


def redrawn(session, rows, cols):
    session.take_output()
    set_size(session.slave, rows, cols)
    shown = b""
    deadline = time.monotonic() + TIMEOUT
    while True:
        shown += session.take_output()
        missing = [text for text in SCREEN_TEXTS if text not in shown]
        if not missing:
            return
        if time.monotonic() > deadline:
            fail("at %dx%d the screen was not drawn again: %s missing" % (cols, rows, missing))
        time.sleep(0.05)


def check_peak(session, when):
    peak = peak_rss_kb(session)
    print("peak RSS %s: %d kB" % (when, peak))
    if peak >= PEAK_LIMIT_KB:
        fail("peak RSS %d kB %s" % (peak, when))


def quit(session):
    session.send(b"\x1b[21;3~")
    report = session.wait_report(("exited", "signaled"))
    if report is None or report[:2] != ("exited", 0):
        fail("the program did not end with status 0: %r" % (report,))


def main(binary):
    session = Session(binary, rows=9999, cols=9999)
    try:
        session.wait_output(TITLE)
        time.sleep(0.3)
        check_peak(session, "started at 9999x9999")
        redrawn(session, 25, 80)
        quit(session)
    finally:
        session.close()
    # A terminal that reports 0x0: curses takes LINES and COLUMNS, bounded too.
    session = Session(binary, env={"LINES": "2000", "COLUMNS": "2000"}, rows=0, cols=0)
    try:
        session.wait_output(TITLE)
        time.sleep(0.3)
        check_peak(session, "started at 0x0 with LINES and COLUMNS 2000")
        redrawn(session, 25, 80)
        quit(session)
    finally:
        session.close()
    session = Session(binary)
    try:
        session.wait_output(TITLE)
        time.sleep(0.3)
        check_peak(session, "at 80x25")
        for rows, cols in ((9999, 9999), (25, 80), (9999, 9999), (40, 120), (2000, 2000), (25, 80)):
            redrawn(session, rows, cols)
        check_peak(session, "after windows up to 9999x9999")
        quit(session)
    finally:
        session.close()
    print("PASS")


if __name__ == "__main__":
    main(sys.argv[1])
