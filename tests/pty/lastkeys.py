# The last keys of a read are shown even when bytes that give no key follow
# them in the same read: a focus report, an unknown function key, an OSC
# reply, a byte that is not UTF-8, a sequence cut off. The screen goes out
# whenever the program is about to wait for more input.
# Usage: python3 lastkeys.py PATH/TO/tervan
import sys
import time

from ptyrun import TITLE, Session, quit_with_alt_f10

TRAILERS = [
    (b"\x1b[I", "a focus report"),
    (b"\x1b[99~", "an unknown function key"),
    (b"\x1b]11;rgb:0000/0000/0000\x07", "an OSC reply"),
    (b"\xe9", "a Latin-1 byte"),
    (b"\x1b[", "a cut ESC ["),
]


def started(binary):
    session = Session(binary)
    session.wait_output(TITLE)
    time.sleep(0.3)  # the first screen sent and settled
    session.take_output()
    return session


def quit(session):
    try:
        quit_with_alt_f10(session, "after the keys", b"~" if session.cut else b"")
    finally:
        session.close()


def update_for_2(binary):
    """What the screen update for the digit 2 after 1 sends, each typed alone."""
    session = started(binary)
    session.cut = False
    session.send(b"1")
    session.wait_output(b"1")
    time.sleep(0.3)
    session.take_output()
    session.send(b"2")
    session.wait_output(b"2")
    time.sleep(0.3)
    output = session.take_output()
    quit(session)
    return output


def main(binary):
    needle = update_for_2(binary)
    for trailer, what in TRAILERS:
        session = started(binary)
        session.cut = trailer == b"\x1b["
        session.send(b"12" + trailer)
        session.wait_output(needle)
        quit(session)
        print("ok   12 then %s: the 2 is shown" % what)
    print("PASS")


if __name__ == "__main__":
    main(sys.argv[1])
