# Copying out into the X clipboard: in xterm on a virtual X display, with
# OSC 52 allowed (disallowedWindowOps without SetSelection), Ctrl-Y and
# Ctrl-Insert put the current line's number on the CLIPBOARD selection,
# read back with xclip.
# Usage: python3 clipboard.py PATH/TO/tervan
import os
import shutil
import subprocess
import sys
import tempfile
import time

from xkeys import (KEY_TIMEOUT, START_TIMEOUT, TITLE, Failure, find_window, probe_until_ready, start_display,
                   stop, tail, wait_until, xdotool)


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


def run(binary):
    for tool in ('Xvfb', 'xdotool', 'xterm', 'xclip'):
        if shutil.which(tool) is None:
            raise Failure(tool + ' is not installed (.ci/run installs it)')
    work = tempfile.mkdtemp(prefix='tervan-x11-clipboard-')
    server = term = None
    try:
        server, display = start_display(work)
        env = dict(os.environ, DISPLAY=display, LANG='C.UTF-8', LC_ALL='C.UTF-8', HOME=work)
        for variable in ('TMUX', 'STY', 'WAYLAND_DISPLAY', 'TERVAN_KEYLOG'):
            env.pop(variable, None)
        log_path = os.path.join(work, 'keys.log')
        status_path = os.path.join(work, 'status')
        wrapper = 'TERVAN_KEYLOG=%s "%s"; echo $? > %s' % (log_path, os.path.abspath(binary), status_path)
        term_log = open(os.path.join(work, 'terminal.log'), 'w')
        # xterm's default disallowedWindowOps also lists SetSelection, which refuses OSC 52.
        command = ['xterm', '-name', TITLE, '-geometry', '100x30', '-xrm', '*disallowedWindowOps: 20,21,SetXprop',
                   '-e', 'sh', '-c', wrapper]
        term = subprocess.Popen(command, env=env, cwd=work, stdout=term_log, stderr=subprocess.STDOUT,
                                start_new_session=True)
        try:
            window = find_window(env, ('--classname', TITLE))
            xdotool(env, 'mousemove', '--window', window, '100', '100')
            xdotool(env, 'windowfocus', '--sync', window)
            probe_until_ready(env, log_path)
        except Failure as failure:
            raise Failure('%s\n--- xterm output ---\n%s' % (failure, tail(term_log.name)))
        copy_and_read(env, ['F8', '1', 'a', 'period', '8', 'ctrl+y'], '1A.8')
        copy_and_read(env, ['F6', 'ctrl+Insert'], '-1A.8')
        xdotool(env, 'key', 'alt+F10')
        wait_until(lambda: os.path.exists(status_path) and open(status_path).read().strip() != '', START_TIMEOUT,
                   'the program did not end after Alt-F10')
        status = open(status_path).read().strip()
        if status != '0':
            raise Failure('exit status %s after Alt-F10' % status)
        print('PASS: Ctrl-Y and Ctrl-Insert in xterm put 1A.8 and -1A.8 on the X clipboard')
    finally:
        stop(term)
        stop(server)
        shutil.rmtree(work, ignore_errors=True)


def main():
    if len(sys.argv) != 2:
        raise SystemExit('usage: clipboard.py PATH/TO/tervan')
    try:
        run(sys.argv[1])
    except (Failure, subprocess.TimeoutExpired) as failure:
        print('FAIL: %s' % failure, file=sys.stderr)
        sys.exit(1)


if __name__ == '__main__':
    main()
