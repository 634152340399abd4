# Copying out into the X clipboard: in xterm on a virtual X display, with
# OSC 52 allowed (disallowedWindowOps without SetSelection), Ctrl-Y and
# Ctrl-Insert put the current line's number on the CLIPBOARD selection,
# read back with xclip.
# Usage: python3 clipboard.py PATH/TO/tervan
import subprocess
import sys
import time

from xkeys import KEY_TIMEOUT, Failure, terminal_session, xdotool

# xterm's default disallowedWindowOps also lists SetSelection, which refuses OSC 52.
XTERM_OPTIONS = ['-xrm', '*disallowedWindowOps: 20,21,SetXprop']


def clipboard(env):
    result = subprocess.run(['xclip', '-o', '-selection', 'clipboard'], env=env, capture_output=True, text=True,
                            timeout=30)
    return result.stdout if result.returncode == 0 else None


def copy_and_read(env, keys, expected):
    for key in keys:
        xdotool(env, 'key', key)
        time.sleep(0.05)
    deadline = time.time() + KEY_TIMEOUT
    while clipboard(env) != expected:
        if time.time() > deadline:
            raise Failure('the clipboard holds %r after %s, expected %r' % (clipboard(env), ' '.join(keys), expected))
        time.sleep(0.1)


def main():
    if len(sys.argv) != 2:
        raise SystemExit('usage: clipboard.py PATH/TO/tervan')
    try:
        with terminal_session('xterm', sys.argv[1], tools=['xclip'], options=XTERM_OPTIONS) as s:
            copy_and_read(s.env, ['F8', '1', 'a', 'period', '8', 'ctrl+y'], '1A.8')
            copy_and_read(s.env, ['F6', 'ctrl+Insert'], '-1A.8')
            xdotool(s.env, 'key', 'alt+F10')
            status = s.exit_status()
            if status != '0':
                raise Failure('exit status %s after Alt-F10' % status)
    except (Failure, subprocess.TimeoutExpired) as failure:
        print('FAIL: %s' % failure, file=sys.stderr)
        sys.exit(1)
    print('PASS: Ctrl-Y and Ctrl-Insert in xterm put 1A.8 and -1A.8 on the X clipboard')


if __name__ == '__main__':
    main()
