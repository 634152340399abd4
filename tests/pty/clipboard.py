# Copying out on a pseudo-terminal: Ctrl-Insert (xterm's ESC [ 2 ; 5 ~) and
# Ctrl-Y write the current line's number to the terminal as one OSC 52
# sequence (ESC ] 52 ; c ; base64 BEL), before the screen update that shows
# the message; other keys write none. With $DISPLAY and an xclip on PATH (a
# stub here) the number goes to it too: on its standard input, a pipe, with
# its output to /dev/null, in a session of its own, never killed; the
# message says where the number went.
import base64
import os
import shutil
import sys
import tempfile
import time

from ptyrun import TITLE, Session, fail, quit_with_alt_f10

# A stand-in for xclip: records its arguments, its session and output, and
# what it read, then exits with $STUB_STATUS, or stays (as xclip does while
# it serves the selection) when that is "stay".
STUB = """#!/bin/sh
dir=$(dirname "$0")
echo "$*" > "$dir/args"
ps -o sid= -p $$ | tr -d ' ' > "$dir/sid"
echo $$ > "$dir/pid"
out=$(readlink /proc/$$/fd/1)
echo "$out" > "$dir/stdout"
[ -t 0 ] && echo terminal > "$dir/stdin"
cat > "$dir/text.part" && mv "$dir/text.part" "$dir/text"
[ "$STUB_STATUS" = stay ] && exec sleep 30
exit "$STUB_STATUS"
"""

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
            output = session.wait_output(b"Sent 1A.8 (base 16) to the terminal")
            session.take_output()
            if output.count(b"\x1b]52") != 1:
                fail("%s: %d clipboard sequences in %r" % (label, output.count(b"\x1b]52"), output))
            at = output.find(sequence(b"1A.8"))
            if at < 0 or at > output.find(b"Sent"):
                fail("%s: no %r before the message in %r" % (label, sequence(b"1A.8"), output))
            session.send(b"\x1b[6~")  # PgDn: the message row is erased
            session.wait_output(b"\x1b[K")
            session.take_output()
        session.send(b"\x1b[17~\x19")  # F6: negative, copied with its sign
        output = session.wait_output(b"Sent -1A.8 (base 16) to the terminal")
        if sequence(b"-1A.8") not in output:
            fail("no %r in %r" % (sequence(b"-1A.8"), output))
        quit_with_alt_f10(session, "after the copies")
    finally:
        session.close()
    for status, message in (("0", b"Copied 1A.8 (base 16) to the clipboard"),
                            ("stay", b"Copied 1A.8 (base 16) to the clipboard"),
                            ("1", b"Sent 1A.8 (base 16) to the terminal")):
        copy_with_stub(binary, status, message)
    print("PASS")


def read(path):
    with open(path) as f:
        return f.read().strip()


def copy_with_stub(binary, status, message):
    work = tempfile.mkdtemp()
    try:
        stub = os.path.join(work, "xclip")
        with open(stub, "w") as f:
            f.write(STUB)
        os.chmod(stub, 0o755)
        env = {"DISPLAY": ":99", "STUB_STATUS": status, "PATH": work + ":" + os.environ.get("PATH", "/usr/bin:/bin")}
        session = Session(binary, env=env)
        try:
            session.wait_output(TITLE)
            session.send(b"\x1b[19~1a.8\x19")
            output = session.wait_output(message)
            if sequence(b"1A.8") not in output:
                fail("xclip exiting %s: no OSC 52 besides" % status)
            if read(os.path.join(work, "text")) != "1A.8":
                fail("xclip exiting %s: it read %r" % (status, read(os.path.join(work, "text"))))
            if read(os.path.join(work, "args")) != "-selection clipboard":
                fail("xclip's arguments: %r" % read(os.path.join(work, "args")))
            pid = read(os.path.join(work, "pid"))
            if read(os.path.join(work, "sid")) != pid:
                fail("xclip is not in a session of its own")
            if read(os.path.join(work, "stdout")) != "/dev/null" or os.path.exists(os.path.join(work, "stdin")):
                fail("xclip's standard input or output is the terminal")
            if status == "stay":
                time.sleep(0.5)
                try:
                    os.kill(int(pid), 0)
                except ProcessLookupError:
                    fail("the xclip that stays to serve the copy was killed")
                os.kill(int(pid), 9)
            quit_with_alt_f10(session, "after the copy with xclip exiting %s" % status)
        finally:
            session.close()
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main(sys.argv[1])
