# Refusals before the terminal is touched: a key log that is not a regular
# file of the user's alone (a FIFO, a symbolic link, a directory, another
# user's file, a file with group or other bits or a second link, a path
# through a symbolic link) and an unusable TERM give one line on stderr, with
# control characters escaped, and exit status 1; nothing reaches the
# terminal and a refused file is left as it was. A new key log is created
# readable by its owner alone; an existing private one is appended to.
# Usage: python3 startup.py PATH/TO/tervan
import atexit
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ptyrun  # noqa: E402



def accepted(binary, path):
    """Start with the key log, type a key and quit; the log must have its lines."""
    session = ptyrun.Session(binary, {"TERVAN_KEYLOG": path})
    try:
        session.wait_output(ptyrun.TITLE)
        session.send(b"7")
        time.sleep(0.1)
        ptyrun.quit_with_alt_f10(session, "key log %s" % path)
    finally:
        session.close()


def main():
    binary = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp()
    atexit.register(shutil.rmtree, work, True)
    os.umask(0)

    def log_message(path, reason):
        return b'tervan: the key log (TERVAN_KEYLOG) "%s" %s\n' % (path.encode(), reason)

    fifo = os.path.join(work, "fifo")
    os.mkfifo(fifo, 0o600)
    ptyrun.refused(binary, {"TERVAN_KEYLOG": fifo}, log_message(fifo, b"is not a regular file"))

    target = os.path.join(work, "target")
    with open(target, "w") as f:
        f.write("kept\n")
    link = os.path.join(work, "link")
    os.symlink(target, link)
    ptyrun.refused(binary, {"TERVAN_KEYLOG": link}, log_message(link, b"is a symbolic link"))
    dangling = os.path.join(work, "dangling")
    os.symlink(os.path.join(work, "nowhere"), dangling)
    ptyrun.refused(binary, {"TERVAN_KEYLOG": dangling}, log_message(dangling, b"is a symbolic link"))
    if os.path.exists(os.path.join(work, "nowhere")):
        ptyrun.fail("a file was created through a dangling symbolic link")

    ptyrun.refused(binary, {"TERVAN_KEYLOG": work}, log_message(work, b"is not a regular file"))

    with open(target) as f:
        if f.read() != "kept\n":
            ptyrun.fail("the program wrote to the symbolic link's target")

    # Existing files that are not the user's alone, and paths through a
    # symbolic link: refused, and left exactly as they were.
    untouched = []

    def existing_file(name, mode, owner=None):
        path = os.path.join(work, name)
        with open(path, "w") as f:
            f.write("theirs\n")
        os.chmod(path, mode)
        if owner is not None:
            os.chown(path, owner, owner)
        untouched.append(path)
        return path

    def state(path):
        status = os.lstat(path)
        with open(path, "rb") as f:
            return status.st_mode, status.st_uid, status.st_nlink, f.read()

    real_dir = os.path.join(work, "real")
    os.mkdir(real_dir)
    existing_file("real/log", 0o600)
    os.symlink(real_dir, os.path.join(work, "dirlink"))
    linked = existing_file("linked", 0o600)
    os.link(linked, os.path.join(work, "linked2"))
    cases = [
        (existing_file("public", 0o644), b"is shared with other users or names"),
        (existing_file("writable", 0o666), b"is shared with other users or names"),
        (existing_file("group", 0o620), b"is shared with other users or names"),
        (linked, b"is shared with other users or names"),
        (os.path.join(work, "dirlink", "log"), b"has a symbolic link in its path"),
        (os.path.join(work, "dirlink", "new"), b"has a symbolic link in its path"),
        (os.path.join(work, "dirlink", "..", "real", "log"), b"has a symbolic link in its path"),
        (os.path.join(work, "public", "log"), b"cannot be opened: Not a directory"),
        (os.path.join(work, "missing", "log"), b"cannot be opened: No such file or directory"),
        (real_dir + "/", b"is not a regular file"),
    ]
    if os.geteuid() == 0:
        cases.append((existing_file("foreign", 0o600, 65534), b"belongs to another user"))
        cases.append((existing_file("foreign-public", 0o666, 65534), b"belongs to another user"))
    else:
        print("note: not root, the other-owner case is left out")
    before = [state(path) for path in untouched]
    for path, reason in cases:
        ptyrun.refused(binary, {"TERVAN_KEYLOG": path}, log_message(path, reason))
    for path, status in zip(untouched, before):
        if state(path) != status:
            ptyrun.fail("the refused key log %s was changed" % path)
    if os.path.exists(os.path.join(real_dir, "new")):
        ptyrun.fail("a key log was created through a symbolic link in its path")

    # The user's own private file is appended to, its mode left as it is.
    existing = os.path.join(work, "existing")
    with open(existing, "w") as f:
        f.write("old line\n")
    os.chmod(existing, 0o600)
    accepted(binary, existing)
    with open(existing) as f:
        text = f.read()
    if not text.startswith("old line\n") or "bytes 37 -> key" not in text:
        ptyrun.fail("the existing key log was not appended to: %r" % text[:200])
    if stat.S_IMODE(os.stat(existing).st_mode) != 0o600:
        ptyrun.fail("the existing key log is %o, not 600" % stat.S_IMODE(os.stat(existing).st_mode))

    fresh = os.path.join(work, "fresh")
    accepted(binary, fresh)
    if stat.S_IMODE(os.stat(fresh).st_mode) != 0o600:
        ptyrun.fail("a new key log is %o, not 600" % stat.S_IMODE(os.stat(fresh).st_mode))
    relative = "fresh-relative"
    os.chdir(work)
    accepted(binary, relative)
    if stat.S_IMODE(os.stat(relative).st_mode) != 0o600:
        ptyrun.fail("a new key log named relatively is %o, not 600" % stat.S_IMODE(os.stat(relative).st_mode))

    # TERM and a key log path from outside, shown with their controls escaped.
    ptyrun.refused(binary, {"TERM": "\x1b]2;X\x07\nx"}, b'tervan: unknown terminal type "\\e]2;X\\x07\\nx"\n')
    ptyrun.refused(binary, {"TERM": "caf\u00e9\x9b\\"}, 'tervan: unknown terminal type "caf\u00e9\\xc2\\x9b\\\\"\n'.encode())
    # A hard-copy terminal that terminfo knows: it cannot move the cursor.
    terminfo = os.path.join(work, "terminfo")
    source = os.path.join(work, "tty33.src")
    with open(source, "w") as f:
        f.write("tty33|a hard-copy terminal,\n\thc, os, xon,\n\tcols#72,\n\tbel=^G, cr=\\r, cud1=\\n, ind=\\n,\n")
    subprocess.run(["tic", "-o", terminfo, source], check=True)
    ptyrun.refused(binary, {"TERM": "tty33", "TERMINFO": terminfo},
            b'tervan: terminal type "tty33" cannot move the cursor\n')
    odd = os.path.join(work, "log\x1b[2J\r")
    os.mkdir(odd)
    ptyrun.refused(binary, {"TERVAN_KEYLOG": odd},
            log_message(os.path.join(work, "log\\e[2J\\r"), b"is not a regular file"))
    print("PASS: key log refusals and TERM escaping touch no terminal; accepted key logs are private")


if __name__ == "__main__":
    main()
