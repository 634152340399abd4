# Crafted terminal descriptions, compiled with tic into a TERMINFO of the
# test's own: a string that the program sends with parameters and that
# formats one of them as a string (%s in any form, %l) refuses the terminal
# type with a message naming the capability, status 1 and the terminal
# untouched; padding, however long, is neither waited for nor written, at
# start-up, for a beep or on the way out (the stock vt100 pads its clear and
# sgr0), and the quit key works.
# Usage: python3 terminfo.py PATH/TO/tervan
import atexit
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ptyrun  # noqa: E402

# Refused: (name, capabilities over xterm's, the capability named).
UNSAFE = [
    ("cup-s", r"cup=\E[%p1%s;%p2%dH", "cup"),
    ("cup-width", r"cup=\E[%i%p1%10s;%p2%dH", "cup"),
    ("cup-length", r"cup=\E[%p1%l%d;%p2%dH", "cup"),
    ("setaf-s", r"setaf=\E[3%p1%sm", "setaf"),
    ("setab-flags", r"setab=\E[4%p1%:-10sm", "setab"),
    ("cup-padding-inside", r"cup=\E[%p1%$<5>s;%p2%dH", "cup"),  # %s once the padding is gone
    ("setaf-padding-inside", r"setaf=\E[3%p1%$<2*>sm", "setaf"),
]
# Used, their padding ignored: (name, capabilities over xterm's). Padding
# that were waited for would hold start-up, or a beep, for minutes.
PADDED = [
    ("cup-padded", r"cup=\E[%i%p1%d;%p2%dH$<1000>, npc"),
    ("bel-padded", r"bel=^G$<60000/>, npc"),
    ("all-padded", r"smcup=\E[?1049h$<60000/>, rmcup=\E[?1049l$<60000*/>, clear=\E[H\E[2J$<60000/>, "
                   r"sgr0=\E[m$<2.5>, cnorm=\E[?25h$<60000/>, op=\E[39;49m$<60000/>, el=\E[K$<60000/>, npc"),
]
# A bound that only tells "at once" from "waited for the padding".
PROMPT = 20.0
REFUSED_DIGIT = b"Z"  # outside base 10: a beep


def compile_entries(work):
    source = os.path.join(work, "crafted.src")
    with open(source, "w") as f:
        for name, capabilities, *_ in UNSAFE + PADDED:
            f.write("%s|crafted terminal description,\n\t%s, use=xterm,\n" % (name, capabilities))
    terminfo = os.path.join(work, "terminfo")
    subprocess.run(["tic", "-o", terminfo, source], check=True, capture_output=True)
    return terminfo


def no_padding_written(output, label):
    for unwanted in (b"$<", b"\0"):
        if unwanted in output:
            ptyrun.fail("%s: %r reached the terminal: %r" % (label, unwanted, output[:300]))


def used(binary, env, label):
    """Starts at once, beeps at once, quits with Alt-F10; no padding written.
    Returns the seconds start-up took."""
    started = time.monotonic()
    session = ptyrun.Session(binary, env)
    try:
        session.wait_output(ptyrun.TITLE, PROMPT)
        startup = time.monotonic() - started
        session.send(REFUSED_DIGIT + b"7")
        session.wait_output(b"7", PROMPT)
        ptyrun.quit_with_alt_f10(session, label)
        if session.modes() != session.before:
            ptyrun.fail("%s: stty -g after Alt-F10 differs from before the start" % label)
        time.sleep(0.1)
        no_padding_written(session.take_output(), label)
        return startup
    finally:
        session.close()


def main():
    binary = sys.argv[1]
    work = tempfile.mkdtemp()
    atexit.register(shutil.rmtree, work, True)
    terminfo = compile_entries(work)
    for name, _, capability in UNSAFE:
        message = 'tervan: terminal type "%s" is refused: its %s formats a parameter as a string (%%s or %%l)\n'
        ptyrun.refused(binary, {"TERM": name, "TERMINFO": terminfo}, (message % (name, capability)).encode())
    slowest = 0.0
    for name, _ in PADDED:
        slowest = max(slowest, used(binary, {"TERM": name, "TERMINFO": terminfo}, name))
    for name in ("vt100", "vt102"):
        slowest = max(slowest, used(binary, {"TERM": name}, name))
    print("PASS: %d unsafe descriptions refused; padding ignored, the slowest start-up %.0f ms"
          % (len(UNSAFE), slowest * 1000))


if __name__ == "__main__":
    main()
