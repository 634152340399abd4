# Every key of the key map typed into mlterm on a virtual X display, checked
# through the key log and the exit status (see xkeys.py). mlterm is in
# Debian 12 but not in 13, so no package list names it: the test runs where
# it is installed and is skipped elsewhere.
if ! command -v mlterm >/dev/null; then
    echo "SKIP: mlterm is not installed (Debian 12 has it: apt-get install mlterm; Debian 13 has none)"
    exit 77
fi
exec python3 "$(dirname "$0")/xkeys.py" mlterm "$1"
