# Boots the machine's Debian kernel in QEMU with a small initramfs built here,
# runs the program on the first virtual console (TERM=linux) under the
# kernel's built-in keymap and then under console-setup's, types the key map
# with QEMU's send-key, and checks the key log and the screen (/dev/vcsa1)
# against the same program drawn by tmux.
# Usage: python3 linux.py PATH/TO/tervan     (exit status 77: skipped)
import base64
import binascii
import glob
import gzip
import json
import os
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # leave no cache in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'x11'))
from xkeys import (ALT1, BACKSPACE, DEL, DOWN, END, ENTER, HOME, INS, LEFT, PGDN, PGUP, RIGHT, TAB, UP,  # noqa: E402
                   Failure, char, comparable, ctrl, ext, fkey, read_log, report_mismatch)

SKIP = 77
# Bounds on waits that end as soon as what they wait for happens: generous,
# for a loaded machine (the whole suite in parallel), and costing time only
# when something is wrong.
KVM_BOOT_TIMEOUT = 120.0  # seconds to boot under KVM, before trying plain emulation
TCG_BOOT_TIMEOUT = 300.0  # seconds to boot under plain emulation
REPLY_TIMEOUT = 120.0     # for QEMU or the guest to answer, the program to start or end, the log to settle
KEY_HOLD_MS = 25       # send-key waits this long after each press and release: far below the repeat delay
KEY_GAP = 0.03         # seconds between typed keys, after send-key's own waits
MODE_PAUSE = 0.4       # after a key that opens or closes a prompt or the help pages
SETTLE = 0.8           # the key log is complete once it has not grown for this long

GUEST_INIT = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'guest-init.sh')
TERMINFO_DIRS = ('/etc/terminfo', '/lib/terminfo', '/usr/share/terminfo')
LOCALE_DIR = '/usr/lib/locale/C.utf8'


def skip(reason):
    print('SKIP: ' + reason)
    sys.exit(SKIP)


# ---- what the machine must have -------------------------------------------------------------

def find_kernel():
    kernels = sorted(glob.glob('/boot/vmlinuz-*'), key=os.path.getmtime)
    readable = [k for k in kernels if os.access(k, os.R_OK)]
    return readable[-1] if readable else None


def find_static_busybox():
    for path in (shutil.which('busybox'), '/bin/busybox', '/usr/bin/busybox'):
        if path and os.path.exists(path):
            ldd = subprocess.run(['ldd', path], capture_output=True, text=True)
            if 'not a dynamic executable' in ldd.stdout + ldd.stderr or 'statically linked' in ldd.stdout:
                return path
    return None


def find_terminfo():
    for directory in TERMINFO_DIRS:
        path = os.path.join(directory, 'l', 'linux')
        if os.path.exists(path):
            return path
    return None


def console_setup_keymap():
    """Debian's console-setup keymap as text: the one the machine caches, or one made by ckbcomp."""
    cached = sorted(glob.glob('/etc/console-setup/cached_*.kmap.gz'))
    if cached:
        with gzip.open(cached[0], 'rt') as kmap:
            return kmap.read()
    if shutil.which('ckbcomp'):
        made = subprocess.run(['ckbcomp', '-charmap', 'UTF-8', 'us'], capture_output=True, text=True)
        if made.returncode == 0 and made.stdout:
            return made.stdout
    return None


def requirements():
    qemu = shutil.which('qemu-system-x86_64')
    if qemu is None:
        skip('qemu-system-x86_64 is not installed (package qemu-system-x86)')
    kernel = find_kernel()
    if kernel is None:
        skip('no readable kernel in /boot (package linux-image-amd64)')
    busybox = find_static_busybox()
    if busybox is None:
        skip('no statically linked busybox (package busybox-static)')
    loadkeys = shutil.which('loadkeys')
    if loadkeys is None:
        skip('loadkeys is not installed (package kbd)')
    keymap = console_setup_keymap()
    if keymap is None:
        skip('no console-setup keymap and no ckbcomp (package console-setup)')
    terminfo = find_terminfo()
    if terminfo is None:
        skip('no terminfo entry for linux (package ncurses-base)')
    if shutil.which('tmux') is None:
        skip('tmux is not installed')
    return qemu, kernel, busybox, loadkeys, keymap, terminfo


# ---- the initramfs ----------------------------------------------------------------------------

class Cpio:
    """An uncompressed newc archive, as the kernel unpacks into its first root file system."""

    def __init__(self):
        self.data = bytearray()
        self.inode = 1
        self.dirs = set()

    def _entry(self, name, mode, content=b'', rdev=(0, 0)):
        fields = [self.inode, mode, 0, 0, 1, 0, len(content), 0, 0, rdev[0], rdev[1], len(name) + 1, 0]
        self.inode += 1
        self.data += b'070701' + ''.join('%08X' % f for f in fields).encode() + name.encode() + b'\0'
        self.data += b'\0' * (-len(self.data) % 4)
        self.data += content
        self.data += b'\0' * (-len(self.data) % 4)

    def directory(self, path):
        path = path.strip('/')
        if not path or path in self.dirs:
            return
        self.directory(os.path.dirname(path))
        self.dirs.add(path)
        self._entry(path, 0o040755)

    def file(self, path, content, mode=0o644):
        self.directory(os.path.dirname(path))
        self._entry(path.strip('/'), 0o100000 | mode, content)

    def copy(self, source, path=None, mode=None):
        with open(source, 'rb') as f:
            content = f.read()
        self.file(path or source, content, mode if mode is not None else os.stat(source).st_mode & 0o777)

    def char_device(self, path, major, minor):
        self.directory(os.path.dirname(path))
        self._entry(path.strip('/'), 0o020600, rdev=(major, minor))

    def finish(self):
        self._entry('TRAILER!!!', 0)
        return bytes(self.data)


def shared_libraries(binary):
    """The paths ldd names for a dynamic binary, the loader included."""
    out = subprocess.run(['ldd', binary], capture_output=True, text=True, check=True).stdout
    paths = []
    for line in out.splitlines():
        words = line.split()
        if '=>' in words and len(words) > words.index('=>') + 1 and words[words.index('=>') + 1].startswith('/'):
            paths.append(words[words.index('=>') + 1])
        elif words and words[0].startswith('/'):
            paths.append(words[0])
    return paths


def build_initramfs(path, binary, busybox, loadkeys, keymap, terminfo):
    archive = Cpio()
    archive.char_device('/dev/console', 5, 1)
    for directory in ('/proc', '/sys', '/tmp', '/keymaps'):
        archive.directory(directory)
    archive.copy(GUEST_INIT, '/init', 0o755)
    archive.copy(busybox, '/bin/busybox', 0o755)
    archive.copy(binary, '/bin/tervan', 0o755)
    archive.copy(loadkeys, '/bin/loadkeys', 0o755)
    for library in sorted(set(shared_libraries(binary) + shared_libraries(loadkeys))):
        archive.copy(os.path.realpath(library), library, 0o755)
    archive.copy(terminfo, '/usr/share/terminfo/l/linux')
    for directory, _, names in os.walk(LOCALE_DIR):
        for name in sorted(names):
            archive.copy(os.path.join(directory, name))
    archive.file('/keymaps/console-setup.kmap', keymap.encode())
    with open(path, 'wb') as out:
        out.write(archive.finish())


# ---- the virtual machine ------------------------------------------------------------------------

def connect(path, deadline):
    while True:
        sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            sock.connect(path)
            return Lines(sock)
        except OSError:
            sock.close()
            if time.time() > deadline:
                raise Failure('cannot connect to ' + path)
            time.sleep(0.05)


class Lines:
    """Text lines over a socket, read with a time limit."""

    def __init__(self, sock):
        self.sock = sock
        self.buffer = b''

    def write(self, text):
        self.sock.sendall(text.encode())

    def readline(self, timeout):
        """The next line without its end, or None when none came within timeout seconds."""
        deadline = time.time() + timeout
        while b'\n' not in self.buffer:
            left = deadline - time.time()
            if left <= 0 or not select.select([self.sock], [], [], left)[0]:
                return None
            chunk = self.sock.recv(65536)
            if not chunk:
                raise Failure('QEMU closed a socket')
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b'\n', 1)
        return line.decode(errors='replace').rstrip('\r')


class Machine:
    def __init__(self, work, qemu, kernel, initramfs, accelerator):
        self.serial_log = os.path.join(work, 'serial-%s.log' % accelerator)
        qmp_path = os.path.join(work, 'qmp.sock')
        agent_path = os.path.join(work, 'agent.sock')
        for path in (qmp_path, agent_path):
            if os.path.exists(path):
                os.unlink(path)
        self.accelerator = accelerator
        command = [qemu, '-nodefaults', '-machine', 'pc,accel=' + accelerator, '-m', '256',
                   '-vga', 'std', '-display', 'none', '-no-reboot',
                   '-kernel', kernel, '-initrd', initramfs, '-append', 'console=ttyS0 loglevel=3 panic=-1',
                   '-serial', 'file:' + self.serial_log,
                   '-serial', 'unix:%s,server=on,wait=off' % agent_path,
                   '-qmp', 'unix:%s,server=on,wait=off' % qmp_path]
        self.log_path = os.path.join(work, 'qemu.log')
        with open(self.log_path, 'w') as log:
            self.process = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        deadline = time.time() + REPLY_TIMEOUT
        self.qmp = connect(qmp_path, deadline)
        self._qmp_reply()  # the greeting
        self.execute('qmp_capabilities')
        self.agent = connect(agent_path, deadline)

    def _qmp_reply(self):
        while True:
            line = self.qmp.readline(REPLY_TIMEOUT)
            if line is None:
                raise Failure('QEMU does not answer on its monitor\n' + tail(self.log_path))
            message = json.loads(line)
            if 'event' not in message:
                return message

    def execute(self, command, **arguments):
        self.qmp.write(json.dumps({'execute': command, 'arguments': arguments}) + '\n')
        reply = self._qmp_reply()
        if 'error' in reply:
            raise Failure('QMP %s: %s' % (command, reply['error']))
        return reply.get('return')

    def send_key(self, qcodes):
        keys = [{'type': 'qcode', 'data': code} for code in qcodes]
        self.execute('send-key', keys=keys, **{'hold-time': KEY_HOLD_MS})

    def command(self, line, timeout=REPLY_TIMEOUT):
        """Run one command of the guest's init: its output lines and its status."""
        self.agent.write(line + '\n')
        lines = []
        while True:
            reply = self.agent.readline(timeout)
            if reply is None:
                raise Failure('the guest did not answer ' + line)
            if reply.startswith('@@ '):
                return lines, int(reply[3:])
            lines.append(reply)

    def data(self, line):
        """A file of the guest: its base64 lines and its length. Read again when
        they do not agree: on a loaded machine an answer over the serial line
        has come damaged now and then (base64 that did not decode)."""
        for _ in range(3):
            lines, status = self.command(line)
            if status != 0:
                raise Failure('guest command %s failed with status %d' % (line, status))
            if not lines:
                return b''
            try:
                data = base64.b64decode(''.join(lines[:-1]))
            except binascii.Error:
                continue
            if str(len(data)) == lines[-1].strip():
                return data
        raise Failure('guest command %s: three damaged answers' % line)

    def wait_booted(self, timeout):
        """Ping until the guest answers. Pings sent while it was still booting
        are answered late, one after the other: each carries its number, and
        the answer to the last one sent, which comes after all the others,
        ends the wait, so that no late answer is taken for a later command's."""
        deadline = time.time() + timeout
        number = 0
        while time.time() < deadline:
            number += 1
            self.agent.write('ping %d\n' % number)
            quiet = time.time() + 1.0
            reply = self.agent.readline(1.0)
            while reply is not None and reply != 'pong %d' % number:
                reply = self.agent.readline(max(0.0, quiet - time.time()))
            if reply is not None:
                if self.agent.readline(REPLY_TIMEOUT) is None:
                    break
                return
        raise Failure('the guest did not come up (%s)\n--- serial console ---\n%s' %
                      (self.accelerator, tail(self.serial_log)))

    def stop(self):
        if self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.process.wait()


def kvm_usable():
    """/dev/kvm is there for us and the processor has virtualisation (without it KVM crawls)."""
    if not os.access('/dev/kvm', os.R_OK | os.W_OK):
        return False
    with open('/proc/cpuinfo') as cpuinfo:
        flags = cpuinfo.read().split()
    return 'vmx' in flags or 'svm' in flags


def boot(work, qemu, kernel, initramfs):
    """A booted machine: under KVM where it works, else under plain emulation."""
    if kvm_usable():
        machine = Machine(work, qemu, kernel, initramfs, 'kvm')
        try:
            machine.wait_booted(KVM_BOOT_TIMEOUT)
            return machine
        except Failure as failure:
            print('KVM did not boot the guest; using plain emulation: %s' % str(failure).splitlines()[0])
            machine.stop()
    machine = Machine(work, qemu, kernel, initramfs, 'tcg')
    try:
        machine.wait_booted(TCG_BOOT_TIMEOUT)
    except Failure:
        machine.stop()
        raise
    return machine


def tail(path, lines=30):
    if not os.path.exists(path):
        return ''
    with open(path, errors='replace') as text:
        return ''.join(text.readlines()[-lines:])




# ---- the keys ---------------------------------------------------------------------------------

KEYMAPS = ('kernel', 'console-setup')
SHIFTED = {'$': '4', '*': '8', '+': 'equal', '^': '6'}
PLAIN = {'-': 'minus', '/': 'slash', ' ': 'spc', '.': 'dot', '=': 'equal'}
MODIFIER = {'': [], 's': ['shift'], 'c': ['ctrl'], 'a': ['alt']}


def qcodes_of_char(c):
    if c.isdigit() or c.islower():
        return [c]
    if c.isupper():
        return ['shift', c.lower()]
    if c in SHIFTED:
        return ['shift', SHIFTED[c]]
    return [PLAIN[c]]


def fkey_arrives(keymap, n, mod):
    """The PC keys that arrive for a function key with a modifier under a keymap."""
    if mod == 'a':
        return []  # the console switches to console n instead
    if mod == 'c':
        # The kernel's map gives Ctrl+Fn the bytes of Fn; console-setup's gives it none.
        return [ext(fkey(n))] if keymap == 'kernel' else []
    if mod == 's' and keymap == 'console-setup' and n > 8:
        return []  # F21 and F22, which have no string
    return [ext(fkey(n, mod), mod == 's')]


# After a key that opens a prompt or the help pages: the keys that close it again.
CLOSERS = {
    fkey(1): [('Esc', ['esc'], char('\x1b'))],
    fkey(5): [('Enter', ['ret'], ENTER)], fkey(5, 's'): [('Enter', ['ret'], ENTER)],
    fkey(5, 'c'): [('Enter', ['ret'], ENTER)], fkey(5, 'a'): [('Enter', ['ret'], ENTER)],
    # The count prompt takes Enter (the default count), then the key to repeat.
    fkey(6, 's'): [('Enter', ['ret'], ENTER), ('Right', ['right'], ext(RIGHT))],
}


def key_plan(keymap):
    """Steps: ('key', label, qcodes, keys that arrive) or ('console', n) after a console switch."""
    steps = []

    def key(label, qcodes, arrives):
        steps.append(('key', label, qcodes, arrives))
        for arrived in arrives:
            for closer in CLOSERS.get(arrived[1], []):
                steps.append(('key', closer[0] + ' after ' + label, closer[1], [closer[2]]))

    for c in '0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ$*+-/^ .=':
        key(repr(c), qcodes_of_char(c), [char(c)])
    for c in 'asdprncqxy':  # the operators, the quit hint, the copy
        key('ctrl+' + c, ['ctrl', c], [ctrl(c)])
    key('ctrl+m', ['ctrl', 'm'], [ENTER])  # the console sends CR for both
    key('Enter', ['ret'], [ENTER])
    key('Tab', ['tab'], [TAB])
    key('Backspace', ['backspace'], [BACKSPACE])
    for mod in ('', 's', 'c', 'a'):
        for n in range(1, 11):
            key('%s+F%d' % (mod, n) if mod else 'F%d' % n, MODIFIER[mod] + ['f%d' % n], fkey_arrives(keymap, n, mod))
            if mod == 'a':
                steps.append(('console', n))
    key('ctrl+shift+F7', ['ctrl', 'shift', 'f7'], [])
    key('alt+shift+F7', ['alt', 'shift', 'f7'], [])
    for label, qcode, scan in (('Home', 'home', HOME), ('End', 'end', END), ('Up', 'up', UP), ('Down', 'down', DOWN),
                               ('Left', 'left', LEFT), ('Right', 'right', RIGHT), ('PgUp', 'pgup', PGUP),
                               ('PgDn', 'pgdn', PGDN), ('Insert', 'insert', INS), ('Delete', 'delete', DEL)):
        key(label, [qcode], [ext(scan)])
    key('ctrl+Insert', ['ctrl', 'insert'], [ext(INS)])  # the console sends Insert's bytes for it
    key('alt+1', ['alt', '1'], [ext(ALT1)])
    # The keypad: the console starts with Num Lock off.
    key('Num Lock', ['num_lock'], [])
    for d in range(10):
        key('keypad %d (Num Lock on)' % d, ['kp_%d' % d], [char(str(d))])
    for label, qcode, c in (('point', 'kp_decimal', '.'), ('plus', 'kp_add', '+'), ('minus', 'kp_subtract', '-'),
                            ('times', 'kp_multiply', '*'), ('divide', 'kp_divide', '/')):
        key('keypad %s' % label, [qcode], [char(c)])
    key('keypad Enter', ['kp_enter'], [ENTER])
    key('Num Lock', ['num_lock'], [])
    for label, qcode, scan in (('7', 'kp_7', HOME), ('1', 'kp_1', END), ('8', 'kp_8', UP), ('2', 'kp_2', DOWN),
                               ('4', 'kp_4', LEFT), ('6', 'kp_6', RIGHT), ('9', 'kp_9', PGUP), ('3', 'kp_3', PGDN),
                               ('0', 'kp_0', INS), ('point', 'kp_decimal', DEL)):
        key('keypad %s (Num Lock off)' % label, [qcode], [ext(scan)])
    # Esc F10 is the way to quit on the console, where Alt-F10 switches consoles.
    key('Esc', ['esc'], [char('\x1b')])
    key('F10 after Esc', ['f10'], [ext(fkey(10))])
    return steps


# ---- the screen -------------------------------------------------------------------------------

CP437_PICTURES = ' ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼'


def screen_rows(vcsa):
    """The console's screen as 25 rows of text (CP437 glyphs as Unicode), and its attributes."""
    rows, cols = vcsa[0], vcsa[1]
    cells = vcsa[4:]
    text, attributes = [], []
    for y in range(rows):
        row = cells[y * cols * 2:(y + 1) * cols * 2]
        glyphs = ''.join(CP437_PICTURES[g] if g < 32 else bytes([g]).decode('cp437') for g in row[0::2])
        text.append(glyphs.replace('\u00a0', ' ').rstrip())
        attributes.append(bytes(row[1::2]))
    return text, attributes


class Reference:
    """The same program in tmux (80 x 25, UTF-8): the screens the console must show."""

    def __init__(self, binary, work):
        # The socket in the work folder, which goes afterwards: tmux leaves it when it ends.
        self.socket = os.path.join(work, 'tmux')
        self.tmux(['new-session', '-d', '-s', 'ref', '-x', '80', '-y', '25',
                   'env LANG=C.UTF-8 LC_ALL=C.UTF-8 %s; sleep 30' % binary], check=True)
        self.tmux(['set-option', '-s', 'escape-time', '10'])

    def tmux(self, args, check=False):
        return subprocess.run(['tmux', '-S', self.socket, '-f', '/dev/null'] + args, capture_output=True, text=True,
                              check=check, timeout=REPLY_TIMEOUT)

    def screen(self, after_keys, marker):
        if after_keys:
            self.tmux(['send-keys', '-t', 'ref'] + after_keys)
        deadline = time.time() + REPLY_TIMEOUT
        while time.time() < deadline:
            text = self.tmux(['capture-pane', '-p', '-t', 'ref']).stdout
            if marker in text:
                time.sleep(0.3)
                text = self.tmux(['capture-pane', '-p', '-t', 'ref']).stdout
                return [line.replace('\u00a0', ' ').rstrip() for line in text.split('\n')[:25]]
            time.sleep(0.05)
        raise Failure('tmux did not show ' + marker)

    def close(self):
        self.tmux(['kill-server'])


def compare_screens(what, want, got):
    if want == got:
        return []
    lines = ['%s differs from tmux (row: tmux / console):' % what]
    for y, (w, g) in enumerate(zip(want, got), 1):
        if w != g:
            lines += ['  %2d %s' % (y, w), '     %s' % g]
    return ['\n'.join(lines)]


# ---- one run of the program --------------------------------------------------------------------

def wait_log(machine, count_at_least=0):
    """The key log once it holds at least count_at_least entries and has stopped growing."""
    entries, since = None, time.time()
    deadline = time.time() + REPLY_TIMEOUT
    while time.time() < deadline:
        now = read_log_bytes(machine.data('log'))
        if now != entries:
            entries, since = now, time.time()
        elif len(entries) >= count_at_least and time.time() - since >= SETTLE:
            return entries
        time.sleep(0.1)
    raise Failure('the key log did not settle: %d entries' % len(entries or []))


def typed_entries(entries, probes):
    """The key log after the probes. A PgDn typed while the program was
    starting may arrive after the log settled: it comes before the first key
    typed, and is left out too."""
    entries = entries[probes:]
    while entries and comparable(entries[0][1]) == ext(PGDN):
        entries.pop(0)
    return entries


def wait_logged(machine, probes, count):
    """Wait until count keys typed after the probes are in the log."""
    deadline = time.time() + REPLY_TIMEOUT
    while len(typed_entries(read_log_bytes(machine.data('log')), probes)) < count:
        if time.time() > deadline:
            raise Failure('the key log stays short of %d keys' % count)
        time.sleep(0.02)


def read_log_bytes(data):
    descriptor, path = tempfile.mkstemp(prefix='tervan-keylog-')
    with os.fdopen(descriptor, 'wb') as out:
        out.write(data)
    try:
        return read_log(path)
    finally:
        os.unlink(path)


def start_program(machine):
    """Start the program on console 1 and type PgDn (ignored) until it logs the key."""
    machine.command('start')
    deadline = time.time() + REPLY_TIMEOUT
    while not read_log_bytes(machine.data('log')):
        if time.time() > deadline:
            raise Failure('the program logged no key')
        machine.send_key(['pgdn'])
        time.sleep(0.5)
    time.sleep(1.0)  # a PgDn typed just before the first one showed may still be on its way
    entries = wait_log(machine)
    if any(comparable(k) != ext(PGDN) for _, k in entries):
        raise Failure('PgDn arrived wrongly: %r' % entries)
    return len(entries)


def active_console(machine, want):
    """The console in front, once it is want or after a while."""
    deadline = time.time() + 30
    while True:
        active = ''.join(machine.command('active')[0])
        if active == want or time.time() > deadline:
            return active
        time.sleep(0.1)


def type_plan(machine, steps, logged):
    """Type the plan after logged key log entries; the console switches that did not happen, as problems.
    A key after an Esc is typed once the Esc is in the log: typed apart, the two reach the program apart
    (the Esc stays the Esc key) however slowly the guest runs."""
    problems = []
    probes = logged
    typed = 0
    for step in steps:
        if step[0] == 'console':
            active = active_console(machine, 'tty%d' % step[1])
            if active != 'tty%d' % step[1]:
                problems.append('alt+F%d left console %s in front, not tty%d' % (step[1], active, step[1]))
            machine.command('chvt 1')
            if active_console(machine, 'tty1') != 'tty1':
                raise Failure('chvt 1 did not bring the first console back')
            continue
        _, label, qcodes, arrives = step
        if qcodes[0] == 'alt' and len(qcodes) == 2 and qcodes[1].startswith('f'):
            wait_log(machine, logged)  # all keys so far have arrived: the switch is this key's
        machine.send_key(qcodes)
        logged += len(arrives)
        typed += len(arrives)
        if char('\x1b') in arrives:
            wait_logged(machine, probes, typed)
        opens_mode = any(k[1] in CLOSERS for k in arrives) or ' after ' in label
        time.sleep(2 * KEY_HOLD_MS / 1000 * len(qcodes) + (MODE_PAUSE if opens_mode else KEY_GAP))
    return problems


def check_screens(machine, reference, logged):
    """Compare the console's screens with tmux's: at the start, on the help page, after shifted
    function keys. Returns the problems and the key log entries so far."""
    problems = []
    text, attributes = screen_rows(machine.data('screen'))
    problems += compare_screens('the start screen', reference.screen([], 'Morvex'), text)
    if any(a != 0x07 for row in attributes for a in row):
        problems.append('the start screen is not all light grey on black: %r' % sorted(set(b''.join(attributes))))
    # F1 opens the help page and Esc leaves it; Shift-F8 puts all lines in base 16, then Esc
    # Shift-F7 (Alt+Shift-F7) steps them all down to 15.
    for keys, marker in (([('F1', ['f1'])], 'Help Screen #1'), ([('Escape', ['esc'])], 'Morvex'),
                         ([('S-F8', ['shift', 'f8'])], ' 16 '),
                         ([('Escape', ['esc']), ('S-F7', ['shift', 'f7'])], ' 15 ')):
        for tmux_key, qcodes in keys:
            machine.send_key(qcodes)
            reference.tmux(['send-keys', '-t', 'ref', tmux_key])
            time.sleep(0.2)
        logged = len(wait_log(machine, logged + len(keys)))
        if keys[-1][0] == 'Escape':
            wait_esc_prefix_over(machine, reference)
        text, _ = screen_rows(machine.data('screen'))
        what = 'the screen after ' + ' '.join(k for k, _ in keys)
        problems += compare_screens(what, reference.screen([], marker), text)
    return problems, logged


def wait_esc_prefix_over(machine, reference):
    """The Esc that left the help started the Esc prefix: wait until its message has gone from
    the bottom row of both screens, its second over."""
    deadline = time.time() + REPLY_TIMEOUT
    while time.time() < deadline:
        console = screen_rows(machine.data('screen'))[0][24]
        tmux = reference.tmux(['capture-pane', '-p', '-t', 'ref']).stdout.split('\n')[24]
        if ': a digit for' not in console + tmux:
            return
        time.sleep(0.1)
    raise Failure('the Esc prefix message stays')


def run_keymap(machine, keymap, reference):
    problems = []
    if keymap != 'kernel':
        _, status = machine.command('loadkeys %s.kmap' % keymap)
        if status != 0:
            raise Failure('loadkeys failed for ' + keymap)
    modes_before = machine.command('modes')[0]
    probes = start_program(machine)
    if reference is not None:
        found, probes = check_screens(machine, reference, probes)
        problems += found
    steps = key_plan(keymap)
    problems += type_plan(machine, steps, probes)
    expected = [(s[1], k) for s in steps if s[0] == 'key' for k in s[3]]
    deadline = time.time() + REPLY_TIMEOUT
    while machine.command('status')[1] != 0:
        if time.time() > deadline:
            problems.append('the program did not end after Esc F10')
            break
        time.sleep(0.2)
    entries = typed_entries(wait_log(machine), probes)
    if [comparable(k) for _, k in entries] != [comparable(k) for _, k in expected]:
        problems.append('keys arrived wrongly:\n' + report_mismatch(expected, entries))
    status = machine.command('status')[0]
    if status != ['0']:
        problems.append('exit status %s after Esc F10' % status)
    if machine.command('modes')[0] != modes_before:
        problems.append('the console modes were not restored')
    text, attributes = screen_rows(machine.data('screen'))
    if any(text) or any(a != 0x07 for row in attributes for a in row):
        problems.append('the program left the console other than clear in light grey on black')
    return ['%s keymap: %s' % (keymap, p) for p in problems], len(expected)


def run(binary):
    qemu, kernel, busybox, loadkeys, keymap, terminfo = requirements()
    work = tempfile.mkdtemp(prefix='tervan-console-')
    machine = reference = None
    try:
        initramfs = os.path.join(work, 'initramfs.cpio')
        build_initramfs(initramfs, os.path.abspath(binary), busybox, loadkeys, keymap, terminfo)
        reference = Reference(os.path.abspath(binary), work)
        started = time.time()
        machine = boot(work, qemu, kernel, initramfs)
        print('booted %s under %s in %.1f s' % (os.path.basename(kernel), machine.accelerator, time.time() - started))
        problems = []
        for name in KEYMAPS:
            found, count = run_keymap(machine, name, reference if name == 'kernel' else None)
            problems += found
            if not found:
                print('PASS: %d keys typed on the console under the %s keymap arrived as their PC keys' % (count, name))
        if problems:
            raise Failure('\n'.join(problems))
    finally:
        if reference is not None:
            reference.close()
        if machine is not None:
            machine.stop()
        shutil.rmtree(work, ignore_errors=True)


def main():
    if len(sys.argv) != 2:
        raise SystemExit('usage: linux.py PATH/TO/tervan')
    try:
        run(sys.argv[1])
    except (Failure, subprocess.SubprocessError) as failure:
        print('FAIL: %s' % failure, file=sys.stderr)
        sys.exit(1)


if __name__ == '__main__':
    main()
