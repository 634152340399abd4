# A signal while a key's bytes are split does not cut the wait for the rest:
# the bytes of F7, written in two parts with a SIGWINCH between them, give F7
# every time, whether the split comes after the lone ESC or inside the CSI.
import re
import sys
import time

from ptyrun import Failure, Tervan

TRIES = 20
SPLITS = [(b'\x1b', b'[18~'), (b'\x1b[1', b'8~')]
F7 = re.compile(r' -> key ch=0 scan=65 ')


def main(binary):
    tervan = Tervan(binary)
    try:
        tervan.wait_for(b'Morvex')
        tervan.read(0.3)
        for first, rest in SPLITS:
            for _ in range(TRIES):
                tervan.write(first)
                time.sleep(0.005)
                tervan.signal(28)  # SIGWINCH
                time.sleep(0.010)
                tervan.write(rest)
                tervan.read(0.1)
        tervan.write(b'\x1b[21;3~')
        if tervan.wait_exit() != 0:
            raise Failure('exit status')
        keys = [line for line in tervan.keys() if ' -> key ' in line]
        f7 = [line for line in keys if F7.search(line)]
        others = [line for line in keys if not F7.search(line)][:-1]  # the last is Alt-F10
        if len(f7) != TRIES * len(SPLITS) or others:
            raise Failure('%d of %d F7, other keys: %s' % (len(f7), TRIES * len(SPLITS), others[:5]))
    finally:
        tervan.close()


if __name__ == '__main__':
    try:
        main(sys.argv[1])
    except Failure as failure:
        print('FAIL:', failure)
        sys.exit(1)
    print('PASS')
