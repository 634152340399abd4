# A huge window costs no memory: the peak resident size stays under 16 MB
# with the window at 9999x9999, from the start or after a resize, or with
# huge LINES and COLUMNS on a terminal that reports 0x0, and the
# whole screen is drawn again when the window is 80x25 or larger once more.
# Prints the peak sizes it saw.
import sys
import time

from ptyrun import TIMEOUT, TITLE, Session, fail, quit_with_alt_f10, set_size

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


def started(binary, when, **window):
    """A session started in the given window, its peak checked once it shows."""
    session = Session(binary, **window)
    try:
        session.wait_output(TITLE)
        time.sleep(0.3)
        check_peak(session, when)
    except BaseException:
        session.close()
        raise
    return session


def main(binary):
    starts = [
        ("started at 9999x9999", {"rows": 9999, "cols": 9999}),
        # A terminal that reports 0x0: curses takes LINES and COLUMNS, bounded too.
        ("started at 0x0 with LINES and COLUMNS 2000",
         {"env": {"LINES": "2000", "COLUMNS": "2000"}, "rows": 0, "cols": 0}),
    ]
    for when, window in starts:
        session = started(binary, when, **window)
        try:
            redrawn(session, 25, 80)
            quit_with_alt_f10(session, "after the windows")
        finally:
            session.close()
    session = started(binary, "at 80x25")
    try:
        for rows, cols in ((9999, 9999), (25, 80), (9999, 9999), (40, 120), (2000, 2000), (25, 80)):
            redrawn(session, rows, cols)
        check_peak(session, "after windows up to 9999x9999")
        quit_with_alt_f10(session, "after the windows")
    finally:
        session.close()
    print("PASS")


if __name__ == "__main__":
    main(sys.argv[1])
