# Ctrl-Y and Ctrl-Insert in xterm on a virtual X display put the number on
# the X clipboard through OSC 52, read back with xclip (see clipboard.py).
exec python3 "$(dirname "$0")/clipboard.py" "$1"
