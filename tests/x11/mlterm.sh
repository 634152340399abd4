# Every key of the key map typed into mlterm on a virtual X display, checked
# through the key log and the exit status (see xkeys.py).
exec python3 "$(dirname "$0")/xkeys.py" mlterm "$1"
