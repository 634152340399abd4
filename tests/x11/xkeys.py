# Types every key of the key map into a real X terminal on a virtual display
# and checks, through the program's key log, that each arrives as its PC key.
# Keys the terminal takes for its own shortcuts are typed too, recorded as taken,
# and the terminal is given its focus back before the next key.
# Usage: python3 xkeys.py TERMINAL PATH/TO/tervan (a terminal of TERMINAL_DIFFERENCES);
# with XKEYS_EXPLORE=1 it prints what each key delivers instead of checking.
import contextlib
import difflib
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

KEY_DELAY_MS = 50     # between typed keys
MODE_PAUSE = 0.3      # after a key that opens or closes a prompt or the help pages
# Bounds on waits that end as soon as what they wait for happens: generous,
# for a loaded machine (the whole suite in parallel), and costing time only
# when something is wrong.
START_TIMEOUT = 120.0  # seconds for the display, the terminal and the program to come up
KEY_TIMEOUT = 30.0     # for a typed key to reach the key log, or a shortcut's window to come and go
SETTLE = 2.0           # the probes have all arrived once the log has not grown for this long

# PC keys as (ch, scan, make, shift held). The shift bit is compared for
# extended keys only: ctrl-F7 and alt-F7 read it, and for a character the
# terminal may or may not report the Shift that produced it.
MAKE_ENTER = 0x1C
MAKE_M = 0x32


def char(c):
    return (ord(c), 0, 0, False)


def ctrl(letter):
    return (ord(letter) & 0x1F, 0, 0, False)


def ext(scan, shifted=False):
    return (0, scan, scan, shifted)


ENTER = (13, 0, MAKE_ENTER, False)
CTRL_M = (13, 0, MAKE_M, False)
ESC = char('\x1b')
BACKSPACE = (8, 0, 0, False)
TAB = char('\t')

HOME, UP, PGUP, LEFT, RIGHT, END, DOWN, PGDN, INS, DEL = 71, 72, 73, 75, 77, 79, 80, 81, 82, 83
ALT1 = 120
CTRL_INS = 146


def fkey(n, mod=''):
    """Scan code of Fn alone, with Shift (s), Ctrl (c) or Alt (a)."""
    first = {'': 59, 's': 84, 'c': 94, 'a': 104}[mod]
    return first + n - 1


# Keys that open a mode, and the keys that close it again (typed and logged).
CLOSERS = {
    'F1': [('Escape', ESC)],
    'F5': [('Return', ENTER)],
    'shift+F5': [('Return', ENTER)],
    'ctrl+F5': [('Return', ENTER)],
    'alt+F5': [('Return', ENTER)],
    # The count prompt takes Enter (default count), then the key to repeat.
    'shift+F6': [('Return', ENTER), ('Right', ext(RIGHT))],
}

PROBE = ('Next', ext(PGDN))  # PgDn: ignored on the main screen


def key_script():
    """The keys to type in order: (key, expected PC key or None for nothing).
    A key is an xdotool key name, or <NAME> for the physical key of that XKB name."""
    keys = []
    keys += [(d, char(d)) for d in '0123456789']
    keys += [(c, char(c)) for c in 'abcdefghijklmnopqrstuvwxyz']
    keys += [(c, char(c)) for c in 'ABCDEFGHIJKLMNOPQRSTUVWXYZ']
    keys += [('dollar', char('$')), ('asterisk', char('*')), ('plus', char('+')), ('minus', char('-')),
             ('slash', char('/')), ('asciicircum', char('^')), ('space', char(' ')), ('period', char('.')),
             ('equal', char('='))]
    keys += [('ctrl+' + c, ctrl(c)) for c in 'asdprn']
    keys += [('ctrl+' + c, ctrl(c)) for c in 'cqxy']  # the quit hint, the copy
    keys += [('ctrl+m', CTRL_M), ('Return', ENTER), ('Tab', TAB), ('BackSpace', BACKSPACE)]
    # Every function key alone and with each modifier, the ignored ones
    # included; Alt-F10 quits, so it comes last of all.
    for mod, prefix in (('', ''), ('s', 'shift+'), ('c', 'ctrl+'), ('a', 'alt+')):
        for n in range(1, 11 if mod != 'a' else 10):
            keys.append((prefix + 'F%d' % n, ext(fkey(n, mod), mod == 's')))
    keys += [('ctrl+shift+F7', ext(fkey(7, 'c'), True)), ('alt+shift+F7', ext(fkey(7, 'a'), True))]
    keys += [('Home', ext(HOME)), ('End', ext(END)), ('Up', ext(UP)), ('Down', ext(DOWN)),
             ('Left', ext(LEFT)), ('Right', ext(RIGHT)), ('Prior', ext(PGUP)), ('Next', ext(PGDN)),
             ('Insert', ext(INS)), ('Delete', ext(DEL)), ('ctrl+Insert', ext(CTRL_INS)), ('alt+1', ext(ALT1))]
    # The numeric keypad by physical key (xdotool would toggle Num Lock to
    # reach a keysym): first with Num Lock on, then off. Xvfb starts with it off;
    # Num Lock itself sends nothing.
    keys.append(('Num_Lock', None))
    keys += [('<KP%d>' % d, char(str(d))) for d in range(10)]
    keys += [('<KPDL>', char('.')), ('<KPAD>', char('+')), ('<KPSU>', char('-')), ('<KPMU>', char('*')),
             ('<KPDV>', char('/')), ('<KPEN>', ENTER)]
    keys.append(('Num_Lock', None))
    keys += [('<KP7>', ext(HOME)), ('<KP1>', ext(END)), ('<KP8>', ext(UP)), ('<KP2>', ext(DOWN)),
             ('<KP4>', ext(LEFT)), ('<KP6>', ext(RIGHT)), ('<KP9>', ext(PGUP)), ('<KP3>', ext(PGDN)),
             ('<KP0>', ext(INS)), ('<KPDL>', ext(DEL))]
    return keys


# What each terminal really does where it differs from the PC: the key name
# (or its label with the Num Lock state) mapped to the PC keys that arrive
# instead (an empty list: nothing arrives).
TERMINAL_DIFFERENCES = {
    'xterm': {},
    'kitty': {
        # A default shortcut (focus_visible_window) swallows it; kitty also binds
        # Ctrl+Shift+F1, F2, F5, F6, F8, F10 and F11, which the key map does not use.
        'ctrl+shift+F7': [],
    },
    'urxvt': {
        # No mode tells Ctrl+M from Enter: both send CR.
        'ctrl+m': [ENTER],
    },
    'xfce4-terminal': {'ctrl+m': [ENTER]},
    'konsole': {'ctrl+m': [ENTER]},
    'alacritty': {'ctrl+m': [ENTER]},
    # st has no sequence at all for Ctrl+Shift+F7 and Alt+Shift+F7.
    'st': {'ctrl+m': [ENTER], 'ctrl+shift+F7': [], 'alt+shift+F7': []},
    # mlterm tells Ctrl+M from Enter; keypad Delete with Num Lock off never arrives.
    'mlterm': {'<KPDL> (Num Lock off)': []},
    'tmux': {'ctrl+m': [ENTER]},
    'screen': {'ctrl+m': [ENTER]},
}

# Keys a terminal takes for its own shortcuts: nothing arrives, and how the
# test gets the terminal back before the next key. 'windows': the key opened a
# dialog or menu, closed with Esc typed into it; 'escape': the key started a mode
# that would eat the next key, left with Esc; 'none': the key does nothing.
TAKEN_KEYS = {
    # Ctrl+Insert is its Copy (of the mouse selection).
    'xfce4-terminal': {'F1': 'windows', 'F10': 'windows', 'shift+F10': 'windows', 'ctrl+Insert': 'none'},
    'konsole': {'shift+F1': 'escape'},
    # Ctrl-F3 and F4 switch between mlterm's ptys. Its shortcuts that open new
    # ptys (Shift-F1, F2, Ctrl-F1, F2) are switched off in the test's ~/.mlterm/key,
    # as the README tells; Shift-F3..F7 act only on a split window and pass otherwise.
    'mlterm': {'ctrl+F3': 'none', 'ctrl+F4': 'none'},
}


def version(program):
    """The first dotted number that PROGRAM --version prints, as a tuple (Qt
    programs print it without a display on the offscreen platform)."""
    out = subprocess.run([program, '--version'], env=dict(os.environ, QT_QPA_PLATFORM='offscreen'),
                         capture_output=True, text=True, timeout=30).stdout
    match = re.search(r'(\d+)\.(\d+)', out)
    return tuple(int(part) for part in match.groups()) if match else (0, 0)


def installed_differences(terminal):
    """TERMINAL_DIFFERENCES and TAKEN_KEYS of the terminal, as the installed
    version has them: the tables hold Debian 12's versions; Debian 13's differ."""
    differences = dict(TERMINAL_DIFFERENCES[terminal])
    taken = dict(TAKEN_KEYS.get(terminal, {}))
    if terminal == 'alacritty' and version('alacritty') >= (0, 13):
        # From 0.13 on (Debian 13 has 0.15) it speaks kitty's keyboard protocol,
        # which sends Ctrl+M as CSI 109;5u.
        del differences['ctrl+m']
    if terminal == 'konsole' and version('konsole') >= (23, 0):
        # Konsole 25.04 (Debian 13; not 22.12, Debian 12) opens its context menu.
        taken['shift+F10'] = 'windows'
    return differences, taken

# Keys typed as several keys: GNU screen's command key reaches the program as C-a a.
TYPED_AS = {'screen': {'ctrl+a': ['ctrl+a', 'a']}}

MLTERM_KEYS = 'UNUSED=OPEN_SCREEN\nUNUSED=OPEN_PTY\nUNUSED=HSPLIT_SCREEN\nUNUSED=VSPLIT_SCREEN\n'


TITLE = 'tervanx11'

# The programs a test needs besides the terminal named.
PROGRAMS = {'tmux': ['xterm', 'tmux'], 'screen': ['xterm', 'screen'], 'st': ['stterm']}


def multiplexer_wrapper(work, wrapper, multiplexer):
    """A shell command that runs wrapper inside tmux or GNU screen, with a short
    escape delay so that a typed Esc stays apart from the next key."""
    script = os.path.join(work, 'inner.sh')
    with open(script, 'w') as out:
        out.write(wrapper + '\n')
    if multiplexer == 'tmux':
        conf = os.path.join(work, 'tmux.conf')
        with open(conf, 'w') as out:
            out.write('set -sg escape-time 10\nset -g status off\n')
        # The socket in the work folder, which goes afterwards: tmux leaves it when it ends.
        return 'exec tmux -S %s -f %s new-session "sh %s"' % (os.path.join(work, 'tmux'), conf, script)
    conf = os.path.join(work, 'screenrc')
    with open(conf, 'w') as out:
        out.write('maptimeout 10\nstartup_message off\nvbell off\n')
    return 'exec screen -c %s -S tervan-x11-%d sh %s' % (conf, os.getpid(), script)


def terminal_command(name, work, wrapper):
    """The command that opens the terminal running wrapper, and how to find its window."""
    if name in ('tmux', 'screen'):
        wrapper = multiplexer_wrapper(work, wrapper, name)
        name = 'xterm'
    if name == 'xterm':
        return ['xterm', '-name', TITLE, '-geometry', '100x30', '-e', 'sh', '-c', wrapper], ('--classname', TITLE)
    if name == 'kitty':
        return (['kitty', '--config', 'NONE', '-o', 'linux_display_server=x11', '-o', 'remember_window_size=no',
                 '-o', 'initial_window_width=100c', '-o', 'initial_window_height=30c', '--name', TITLE,
                 '--class', TITLE, 'sh', '-c', wrapper], ('--classname', TITLE))
    if name == 'urxvt':
        return ['urxvt', '-name', TITLE, '-geometry', '100x30', '-e', 'sh', '-c', wrapper], ('--classname', TITLE)
    if name == 'xfce4-terminal':
        return (['xfce4-terminal', '--disable-server', '--geometry', '100x30', '-T', TITLE, '-x', 'sh', '-c', wrapper],
                ('--name', TITLE))
    if name == 'konsole':
        return (['konsole', '--separate', '--nofork', '-p', 'TerminalColumns=100', '-p', 'TerminalRows=30',
                 '-e', 'sh', '-c', wrapper], ('--classname', 'konsole'))
    if name == 'alacritty':
        return (['alacritty', '--config-file', '/dev/null', '--class', '%s,%s' % (TITLE, TITLE),
                 '-o', 'window.dimensions.columns=100', '-o', 'window.dimensions.lines=30',
                 '-e', 'sh', '-c', wrapper], ('--classname', TITLE))
    if name == 'st':
        return ['stterm', '-n', TITLE, '-g', '100x30', '-e', 'sh', '-c', wrapper], ('--classname', TITLE)
    if name == 'mlterm':
        os.makedirs(os.path.join(work, '.mlterm'), exist_ok=True)
        with open(os.path.join(work, '.mlterm', 'key'), 'w') as out:
            out.write(MLTERM_KEYS)
        return ['mlterm', '-N', TITLE, '-g', '100x30', '-e', 'sh', '-c', wrapper], ('--class', TITLE)
    raise SystemExit('unknown terminal ' + name)


class Failure(Exception):
    pass


def start_display(work):
    """Start Xvfb on a free display picked from our process id; return (process, display)."""
    first = 100 + os.getpid() % 800
    for number in range(first, first + 60):
        if os.path.exists('/tmp/.X%d-lock' % number) or os.path.exists('/tmp/.X11-unix/X%d' % number):
            continue
        log = open(os.path.join(work, 'xvfb.log'), 'w')
        server = subprocess.Popen(['Xvfb', ':%d' % number, '-screen', '0', '1280x1024x24', '-nolisten', 'tcp', '-noreset'],
                                  stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        deadline = time.time() + START_TIMEOUT
        while time.time() < deadline and server.poll() is None:
            # The lock file names the server that won the display.
            if (os.path.exists('/tmp/.X11-unix/X%d' % number) and lock_owner(number) == server.pid
                    and accepts_clients(':%d' % number)):
                return server, ':%d' % number
            time.sleep(0.05)
        stop(server)  # lost a race for the display, or failed: try the next one
    raise Failure('no free X display for Xvfb')


def accepts_clients(display):
    """Whether a client can connect to the display yet."""
    probe = subprocess.run(['xdotool', 'getdisplaygeometry'], env=dict(os.environ, DISPLAY=display),
                           capture_output=True, timeout=START_TIMEOUT)
    return probe.returncode == 0


def lock_owner(number):
    try:
        with open('/tmp/.X%d-lock' % number) as lock:
            return int(lock.read().strip() or 0)
    except (OSError, ValueError):
        return 0


def stop(process):
    if process is None or process.poll() is not None:
        return
    try:
        os.killpg(process.pid, signal.SIGTERM)
        process.wait(timeout=5)
    except (ProcessLookupError, subprocess.TimeoutExpired):
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()


def xdotool(env, *args):
    return subprocess.run(['xdotool', *args], env=env, capture_output=True, text=True, timeout=120)


def find_window(env, search):
    deadline = time.time() + START_TIMEOUT
    while time.time() < deadline:
        found = xdotool(env, 'search', '--onlyvisible', *search).stdout.split()
        if found:
            return found[0]
        time.sleep(0.2)
    raise Failure('the terminal window did not appear')


def visible_windows(env):
    """The top-level windows on the display that are shown (menus and dialogs included)."""
    return set(xdotool(env, 'search', '--onlyvisible', '--maxdepth', '1', '').stdout.split())


def tail(path, lines=20):
    if not os.path.exists(path):
        return ''
    with open(path, errors='replace') as text:
        return ''.join(text.readlines()[-lines:])


LOG_LINE = re.compile(r'^bytes((?: [0-9a-f]{2})*) -> (?:key ch=(\d+) scan=(\d+) shift=(\d+) make=(\d+) \(.+\)|dropped)$')


def read_log(path):
    """The key log as (bytes text, PC key or 'dropped') pairs."""
    if not os.path.exists(path):
        return []
    entries = []
    with open(path) as log:
        for line in log:
            match = LOG_LINE.match(line.rstrip('\n'))
            if not match:
                raise Failure('unreadable key log line: ' + line)
            raw = match.group(1).strip()
            if match.group(2) is None:
                entries.append((raw, 'dropped'))
                continue
            ch, scan, shift, make = (int(match.group(i)) for i in range(2, 6))
            entries.append((raw, (ch, scan, make, scan != 0 and (shift & 3) != 0)))
    return entries


def comparable(key):
    """Drop the shift bit of an ordinary key (see the PC key tuples above)."""
    if key == 'dropped' or key[1] != 0:
        return key
    return (key[0], key[1], key[2], False)


def describe(key):
    if key == 'dropped':
        return 'dropped'
    ch, scan, make, shifted = key
    text = 'ch=%d scan=%d make=%d' % (ch, scan, make)
    return text + (' shift' if shifted else '')


def wait_until(predicate, timeout, what):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if predicate():
            return
        time.sleep(0.05)
    raise Failure('timed out: ' + what)


def probe_until_ready(env, log_path):
    """Type PgDn until the program logs a key, then wait for the log to settle.
    Returns the number of probe entries."""
    deadline = time.time() + START_TIMEOUT
    while not read_log(log_path):
        if time.time() > deadline:
            raise Failure('the program logged no key')
        xdotool(env, 'key', PROBE[0])
        time.sleep(0.4)
    count = -1
    while count != len(read_log(log_path)):
        count = len(read_log(log_path))
        time.sleep(SETTLE)
    entries = read_log(log_path)
    if any(comparable(key) != PROBE[1] for _, key in entries):
        raise Failure('probe keys arrived wrongly: %r' % entries)
    return len(entries)


def typed_entries(log_path, probes):
    """The key log after the probes. A probe typed while the program was
    starting may arrive after the log settled: it comes before the first key
    typed, and is left out too."""
    entries = read_log(log_path)[probes:]
    while entries and comparable(entries[0][1]) == PROBE[1]:
        entries.pop(0)
    return entries


def expected_keys(terminal):
    """The typing plan and the keys expected in the log, with the closing keys.
    The plan is a list of (xdotool keys, pause after them, recovery or None,
    the number of keys expected in the log once they have arrived)."""
    differences, taken = installed_differences(terminal)
    typed_as = TYPED_AS.get(terminal, {})
    plan = []
    expected = []  # (key name, PC key)
    num_lock = False
    for name, key in key_script() + [('alt+F10', ext(fkey(10, 'a')))]:
        num_lock ^= name == 'Num_Lock'
        label = name + (' (Num Lock %s)' % ('on' if num_lock else 'off') if name.startswith('<') else '')
        if name in taken:
            plan.append(([name], MODE_PAUSE, taken[name], len(expected)))
            continue
        closers = CLOSERS.get(name, [])
        arrives = differences.get(label, differences.get(name, [key] if key else []))
        expected += [(label, k) for k in arrives]
        plan.append((typed_as.get(name, [name]), MODE_PAUSE if closers else 0, None, len(expected)))
        for closer, closer_key in closers:
            expected.append((closer + ' after ' + name, closer_key))
            plan.append(([closer], MODE_PAUSE, None, len(expected)))
    return plan, expected


def keycodes(env):
    """The keycodes of the display's XKB key names, such as <KP7>."""
    keymap = subprocess.run(['xkbcomp', '-xkb', env['DISPLAY'], '-'], env=env, capture_output=True, text=True,
                            timeout=30).stdout
    return {name: code for name, code in re.findall(r'^\s*(<[A-Z0-9]+>)\s*=\s*(\d+);', keymap, re.M)}


def close_new_windows(env, before):
    """Close the dialogs and menus a shortcut opened: Esc typed into each."""
    deadline = time.time() + KEY_TIMEOUT
    while not visible_windows(env) - before:
        if time.time() > deadline:
            raise Failure('the shortcut opened no window to close')
        time.sleep(0.1)
    deadline = time.time() + KEY_TIMEOUT
    while True:
        opened = visible_windows(env) - before
        if not opened:
            return
        if time.time() > deadline:
            raise Failure('the windows a shortcut opened stay open')
        window = sorted(opened)[-1]  # the newest: a submenu before its menu
        xdotool(env, 'windowfocus', '--sync', window)
        xdotool(env, 'key', 'Escape')
        time.sleep(0.3)


def recover(env, window, recovery, before):
    """Give the terminal its keyboard focus back after one of its own shortcuts."""
    if recovery == 'windows':
        close_new_windows(env, before)
    elif recovery == 'escape':
        xdotool(env, 'key', 'Escape')
        time.sleep(0.2)
    xdotool(env, 'windowfocus', '--sync', window)


def type_plan(env, window, plan, expected, log_path, probes):
    """Type key by key; after a key the terminal takes, recover the focus.
    Each key is typed once the keys before it have reached the log: keys
    typed apart reach the program apart (a lone Esc stays the Esc key)
    however slowly the terminal and the program run."""
    codes = keycodes(env)
    for names, pause, recovery, logged in plan:
        for name in names:
            if name.startswith('<') and name not in codes:
                raise Failure('the display has no key ' + name)
            before = visible_windows(env) if recovery else set()
            xdotool(env, 'key', codes.get(name, name))
            time.sleep(KEY_DELAY_MS / 1000)
        deadline = time.time() + KEY_TIMEOUT
        while len(typed_entries(log_path, probes)) < logged:
            if time.time() > deadline:
                raise Failure('no key arrived for %s within %.0f s:\n%s' % (
                    '+'.join(names), KEY_TIMEOUT, report_mismatch(expected, typed_entries(log_path, probes))))
            time.sleep(0.01)
        if pause:
            time.sleep(pause)
        if recovery:
            recover(env, window, recovery, before)


EXPLORE = os.environ.get('XKEYS_EXPLORE') == '1'


def explore(env, window, log_path, seen):
    """Type each key alone and print what arrived and which windows appeared (for writing expectations)."""
    codes = keycodes(env)
    base = visible_windows(env)
    for name, _ in key_script():
        if name == 'alt+F10':
            continue
        xdotool(env, 'key', codes.get(name, name))
        time.sleep(0.6)
        entries = read_log(log_path)
        new = entries[seen:]
        seen = len(entries)
        extra = visible_windows(env) - base
        print('%-16s %s%s' % (name, '; '.join('%s -> %s' % (b, describe(k)) for b, k in new) or 'NOTHING',
                              ('   WINDOWS ' + ' '.join(extra)) if extra else ''), flush=True)
        if extra:
            xdotool(env, 'key', 'Escape')
            time.sleep(0.5)
            xdotool(env, 'windowfocus', '--sync', window)
            time.sleep(0.3)
            print('   after Escape: windows %s' % (visible_windows(env) - base), flush=True)
        for closer, _ in CLOSERS.get(name, []):
            xdotool(env, 'key', closer)
            time.sleep(0.4)
    xdotool(env, 'key', 'alt+F10')
    time.sleep(1)


def report_mismatch(expected, entries):
    want = [comparable(key) for _, key in expected]
    got = [comparable(key) for _, key in entries]
    lines = []
    for tag, i1, i2, j1, j2 in difflib.SequenceMatcher(None, want, got, autojunk=False).get_opcodes():
        if tag == 'equal':
            continue
        for i in range(i1, i2):
            lines.append('  expected %-28s %s' % (expected[i][0], describe(expected[i][1])))
        for j in range(j1, j2):
            lines.append('  got      %-28s %s' % ('bytes ' + entries[j][0], describe(entries[j][1])))
        lines.append('')
    return '\n'.join(lines)


class SESSION:
    """The binary running in a terminal on a display of its own, its window
    focused and its key log taking keys."""

    def __init__(self, env, window, log_path, status_path, probes):
        self.env = env
        self.window = window
        self.log_path = log_path
        self.status_path = status_path
        self.probes = probes  # key log entries of the probes typed until it was ready

    def exit_status(self):
        """Wait for the program to end (after Alt-F10); its exit status."""
        wait_until(lambda: os.path.exists(self.status_path) and open(self.status_path).read().strip() != '',
                   START_TIMEOUT, 'the program did not end after Alt-F10')
        return open(self.status_path).read().strip()


@contextlib.contextmanager
def terminal_session(terminal, binary, tools=(), options=()):
    """Start Xvfb, the terminal (options go right after its name) running the
    binary with a key log, and wait until the program takes keys; yields a
    SESSION, and stops everything afterwards."""
    for tool in ('Xvfb', 'xdotool', 'xkbcomp', *PROGRAMS.get(terminal, [terminal]), *tools):
        if shutil.which(tool) is None:
            raise Failure(tool + ' is not installed (.ci/run installs it)')
    work = tempfile.mkdtemp(prefix='tervan-x11-')
    server = term = None
    try:
        server, display = start_display(work)
        env = dict(os.environ, DISPLAY=display, LANG='C.UTF-8', LC_ALL='C.UTF-8')
        # A home of its own: no user settings, nothing left behind.
        env.update(HOME=work, XDG_CONFIG_HOME=os.path.join(work, '.config'), XDG_RUNTIME_DIR=work,
                   XDG_DATA_HOME=os.path.join(work, '.local'), XDG_CACHE_HOME=os.path.join(work, '.cache'))
        for variable in ('TMUX', 'STY', 'WAYLAND_DISPLAY', 'TERVAN_KEYLOG', 'DBUS_SESSION_BUS_ADDRESS',
                         'SESSION_MANAGER'):
            env.pop(variable, None)
        log_path = os.path.join(work, 'keys.log')
        status_path = os.path.join(work, 'status')
        wrapper = 'TERVAN_KEYLOG=%s "%s"; echo $? > %s' % (log_path, os.path.abspath(binary), status_path)
        term_log = open(os.path.join(work, 'terminal.log'), 'w')
        command, search = terminal_command(terminal, work, wrapper)
        command[1:1] = options
        term = subprocess.Popen(command, env=env, cwd=work, stdout=term_log, stderr=subprocess.STDOUT,
                                start_new_session=True)
        try:
            window = find_window(env, search)
            xdotool(env, 'mousemove', '--window', window, '100', '100')
            xdotool(env, 'windowfocus', '--sync', window)
            probes = probe_until_ready(env, log_path)
        except Failure as failure:
            raise Failure('%s\n--- %s output ---\n%s' % (failure, terminal, tail(term_log.name)))
        yield SESSION(env, window, log_path, status_path, probes)
    finally:
        stop(term)
        stop(server)
        shutil.rmtree(work, ignore_errors=True)


def run(terminal, binary):
    with terminal_session(terminal, binary) as s:
        if EXPLORE:
            explore(s.env, s.window, s.log_path, s.probes)
            return
        plan, expected = expected_keys(terminal)
        type_plan(s.env, s.window, plan, expected, s.log_path, s.probes)
        status = s.exit_status()
        entries = typed_entries(s.log_path, s.probes)
        problems = []
        if [comparable(k) for _, k in entries] != [comparable(k) for _, k in expected]:
            problems.append('keys arrived wrongly in %s:\n%s' % (terminal, report_mismatch(expected, entries)))
        if status != '0':
            problems.append('exit status %s after Alt-F10' % status)
        if problems:
            raise Failure('\n'.join(problems))
        taken = ', '.join(installed_differences(terminal)[1])
        print('PASS: %d keys typed into %s arrived as their PC keys%s' %
              (len(expected), terminal, '; taken by the terminal: ' + taken if taken else ''))


def main():
    if len(sys.argv) != 3:
        raise SystemExit('usage: xkeys.py %s PATH/TO/tervan' % '|'.join(TERMINAL_DIFFERENCES))
    try:
        run(sys.argv[1], sys.argv[2])
    except subprocess.TimeoutExpired as timeout:
        print('FAIL: %s' % timeout, file=sys.stderr)
        sys.exit(1)
    except Failure as failure:
        print('FAIL: %s' % failure, file=sys.stderr)
        sys.exit(1)


if __name__ == '__main__':
    main()
