# A huge window costs no memory: the peak resident size stays under 16 MB
# with the window at 9999x9999, from the start or after a resize, and the
# whole screen is drawn again when the window is 80x25 or larger once more.
# Prints the peak sizes it saw.
import sys

from ptyrun import Failure, Tervan

PEAK_LIMIT_KB = 16 * 1024
SCREEN_TEXTS = [b'Morvex v. 1.00', b'F1   F2']


def redrawn(tervan, rows, cols):
    tervan.set_size(rows, cols)
    start = len(tervan.output)
    tervan.read(1.0)
    shown = tervan.output[start:]
    missing = [text for text in SCREEN_TEXTS if text not in shown]
    if missing:
        raise Failure('at %dx%d the screen was not drawn again: %s missing' % (cols, rows, missing))


def started_huge(binary):
    tervan = Tervan(binary, 9999, 9999)
    try:
        tervan.wait_for(b'Morvex v. 1.00')
        tervan.read(0.3)
        peak = tervan.peak_rss_kb()
        print('peak RSS started at 9999x9999: %d kB' % peak)
        if peak >= PEAK_LIMIT_KB:
            raise Failure('peak RSS %d kB when started at 9999x9999' % peak)
        redrawn(tervan, 25, 80)
        tervan.write(b'\x1b[21;3~')
        if tervan.wait_exit() != 0:
            raise Failure('exit status')
    finally:
        tervan.close()


def main(binary):
    started_huge(binary)
    tervan = Tervan(binary)
    try:
        tervan.wait_for(b'Morvex')
        tervan.read(0.3)
        print('peak RSS at 80x25: %d kB' % tervan.peak_rss_kb())
        for rows, cols in ((9999, 9999), (25, 80), (9999, 9999), (40, 120), (2000, 2000), (25, 80)):
            redrawn(tervan, rows, cols)
        peak = tervan.peak_rss_kb()
        print('peak RSS after windows up to 9999x9999: %d kB' % peak)
        if peak >= PEAK_LIMIT_KB:
            raise Failure('peak RSS %d kB' % peak)
        tervan.write(b'\x1b[21;3~')
        if tervan.wait_exit() != 0:
            raise Failure('exit status')
    finally:
        tervan.close()


if __name__ == '__main__':
    try:
        main(sys.argv[1])
    except Failure as failure:
        print('FAIL:', failure)
        sys.exit(1)
    print('PASS')
