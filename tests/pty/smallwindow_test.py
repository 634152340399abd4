# In a window too small for the calculator only the quit key passes, in
# every form a terminal or a person sends it: Alt-F10 with modifiers, Esc
# and F10 in one read, in two reads within the escape timeout, typed one
# after the other, and the main screen's Esc Esc 0. F10 alone, after Esc Esc
# or more than a second after the Esc does not quit, nor does Esc 0 (F10).
import sys
import time

from ptyrun import Failure, Tervan

# (label, [(bytes, pause after them in seconds)])
QUIT_FORMS = [
    ('Alt-F10', [(b'\x1b[21;3~', 0)]),
    ('Alt-Shift-F10', [(b'\x1b[21;4~', 0)]),
    ('Esc F10 in one read', [(b'\x1b\x1b[21~', 0)]),
    ('Esc F10 in two reads', [(b'\x1b', 0.01), (b'\x1b[21~', 0)]),
    ('Esc, then F10 at human speed', [(b'\x1b', 0.3), (b'\x1b[21~', 0)]),
    ('Esc, then Shift-F10 at human speed', [(b'\x1b', 0.3), (b'\x1b[21;2~', 0)]),
    ('Esc Esc 0 at human speed', [(b'\x1b', 0.3), (b'\x1b', 0.3), (b'0', 0)]),
    ('Esc s F10 at human speed', [(b'\x1b', 0.3), (b's', 0.3), (b'\x1b[21~', 0)]),
]
NOT_QUIT = [(b'\x1b[21~', 0.3), (b'\x1b', 0.3), (b'\x1b', 0.3), (b'\x1b[21~', 0.3), (b'7', 0.1),
            (b'\x1b', 0.3), (b'0', 0.3), (b'\x1b', 1.3), (b'\x1b[21~', 0.3)]


def type_keys(tervan, writes):
    for data, pause in writes:
        tervan.write(data)
        tervan.read(pause)


def main(binary):
    for rows, cols in ((10, 40), (5, 20)):
        for number, (label, writes) in enumerate(QUIT_FORMS):
            where = '%s in %dx%d' % (label, cols, rows)
            tervan = Tervan(binary, rows, cols)
            try:
                tervan.wait_for(b'enlarge it.')
                if number == 0:
                    type_keys(tervan, NOT_QUIT)
                if tervan.process.poll() is not None:
                    raise Failure(where + ': ended before the quit key')
                type_keys(tervan, writes)
                if tervan.wait_exit(3) != 0:
                    raise Failure(where + ': exit status')
            except Failure as failure:
                raise Failure('%s: %s' % (where, failure))
            finally:
                tervan.close()


if __name__ == '__main__':
    try:
        main(sys.argv[1])
    except Failure as failure:
        print('FAIL:', failure)
        sys.exit(1)
    print('PASS')
