# The one-shot mode on pipes: with SIGPIPE ignored, the first failed write
# ends the run (no more reading) with a message and status 1; standard input
# and output that come non-blocking are waited for, and nothing is lost, for
# the results as for --help and --version.
# Usage: python3 pipes.py PATH/TO/tervan
import fcntl
import os
import signal
import subprocess
import sys
import threading
import time

# Only tells "ended" from "hung", with room for a loaded machine.
ENDED_WITHIN = 60


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def non_blocking(fd):
    fcntl.fcntl(fd, fcntl.F_SETFL, fcntl.fcntl(fd, fcntl.F_GETFL) | os.O_NONBLOCK)


def read_all(fd, pause=0.0):
    """Everything from fd until its end, waiting pause before each read."""
    chunks = []
    while True:
        time.sleep(pause)
        data = os.read(fd, 4096)
        if not data:
            return b"".join(chunks)
        chunks.append(data)


def ignored_sigpipe(binary):
    """Endless input, and an output read for one line only, SIGPIPE ignored."""
    feeder = subprocess.Popen(["yes", "1+1"], stdout=subprocess.PIPE)
    run = subprocess.Popen([binary, "-e", "-"], stdin=feeder.stdout, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, preexec_fn=lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))
    feeder.stdout.close()
    try:
        if run.stdout.readline() != b"2\n":
            fail("SIGPIPE ignored: the first result is not 2")
        run.stdout.close()
        run.wait(ENDED_WITHIN)
    except subprocess.TimeoutExpired:
        run.kill()
        fail("SIGPIPE ignored: the run went on reading after its output failed")
    finally:
        feeder.kill()
        feeder.wait()
    error = run.stderr.read()
    if run.returncode != 1 or error != b"tervan: cannot write the results: Broken pipe\n":
        fail("SIGPIPE ignored: status %d, stderr %r" % (run.returncode, error))


def non_blocking_input(binary):
    """Input that comes slowly through a non-blocking pipe: every line read."""
    read_end, write_end = os.pipe()
    non_blocking(read_end)
    run = subprocess.Popen([binary, "-e", "-"], stdin=read_end, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    os.close(read_end)
    try:
        for i in range(20):
            os.write(write_end, b"%d + 1\n%d" % (i, i))
            time.sleep(0.02)
            os.write(write_end, b" * 2\n")
    except BrokenPipeError:
        pass  # the program stopped reading: its output tells
    os.close(write_end)
    out, error = run.communicate(timeout=ENDED_WITHIN)
    expected = b"".join(b"%d\n%d\n" % (i + 1, i * 2) for i in range(20))
    if run.returncode != 0 or out != expected or error:
        fail("non-blocking input: status %d, stderr %r, %d of %d bytes right" %
             (run.returncode, error, len(os.path.commonprefix([out, expected])), len(expected)))


def non_blocking_output(binary, arguments, stdin, expected, what):
    """A non-blocking output pipe, full when the program starts and read
    slowly: the whole text arrives."""
    read_end, write_end = os.pipe()
    non_blocking(write_end)
    filler = 0
    try:
        while True:
            filler += os.write(write_end, b"x" * 4096)
    except BlockingIOError:
        pass
    run = subprocess.Popen([binary] + arguments, stdin=stdin, stdout=write_end, stderr=subprocess.PIPE)
    os.close(write_end)
    time.sleep(0.1)
    out = read_all(read_end, 0.001)[filler:]
    os.close(read_end)
    error = run.stderr.read()
    run.wait(ENDED_WITHIN)
    if run.returncode != 0 or out != expected or error:
        fail("%s: status %d, stderr %r, %d of %d bytes right" %
             (what, run.returncode, error, len(os.path.commonprefix([out, expected])), len(expected)))


def main():
    binary = sys.argv[1]
    ignored_sigpipe(binary)
    non_blocking_input(binary)
    lines = 200000
    with open(os.devnull) as nothing:
        help_text = subprocess.run([binary, "--help"], capture_output=True, check=True).stdout
        version = subprocess.run([binary, "--version"], capture_output=True, check=True).stdout
        non_blocking_output(binary, ["--help"], nothing, help_text, "--help")
        non_blocking_output(binary, ["--version"], nothing, version, "--version")
    counting = "import sys\nfor i in range(%d): sys.stdout.write('%%d\\n' %% i)" % lines
    feed = subprocess.Popen([sys.executable, "-c", counting], stdout=subprocess.PIPE)
    non_blocking_output(binary, ["-e", "-"], feed.stdout, b"".join(b"%d\n" % i for i in range(lines)),
                        "non-blocking output")
    feed.wait()
    print("PASS: a failed write ends the run; non-blocking input and output lose nothing")


if __name__ == "__main__":
    main()
