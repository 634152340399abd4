# Every key of the key map typed into st on a virtual X display, checked
# through the key log and the exit status (see xkeys.py).
exec python3 "$(dirname "$0")/xkeys.py" st "$1"
