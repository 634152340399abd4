# Copying out on a pseudo-terminal: Ctrl-Insert (xterm's ESC [ 2 ; 5 ~) and
# Ctrl-Y write the current line's number to the terminal as one OSC 52
# sequence (ESC ] 52 ; c ; base64 BEL), before the screen update that shows
# the message; other keys write none.
import base64
import sys

from ptyrun import TITLE, Session, fail, quit_with_alt_f10

COPY_KEYS = [("Ctrl-Insert", b"\x1b[2;5~"), ("Ctrl-Y", b"\x19")]


def sequence(text):
    return b"\x1b]52;c;" + base64.b64encode(text) + b"\x07"


def main(binary):
    session = Session(binary)
    try:
        session.wait_output(TITLE)
        session.send(b"\x1b[19~1a.8")  # F8: base 16, then 1A.8
        session.wait_output(b"1A.8")
        if b"\x1b]52" in session.take_output():
            fail("a clipboard sequence before any copy key")
        for label, key in COPY_KEYS:
            session.send(key)
            output = session.wait_output(b"Copied 1A.8 (base 16)")
            session.take_output()
            if output.count(b"\x1b]52") != 1:
                fail("%s: %d clipboard sequences in %r" % (label, output.count(b"\x1b]52"), output))
            at = output.find(sequence(b"1A.8"))
            if at < 0 or at > output.find(b"Copied"):
                fail("%s: no %r before the message in %r" % (label, sequence(b"1A.8"), output))
            session.send(b"\x1b[6~")  # PgDn: the message row is erased
            session.wait_output(b"\x1b[K")
            session.take_output()
        session.send(b"\x1b[17~\x19")  # F6: negative, copied with its sign
        output = session.wait_output(b"Copied -1A.8 (base 16)")
        if sequence(b"-1A.8") not in output:
            fail("no %r in %r" % (sequence(b"-1A.8"), output))
        quit_with_alt_f10(session, "after the copies")
    finally:
        session.close()
    print("PASS")


if __name__ == "__main__":
    main(sys.argv[1])
