# Every key of the key map typed into mlterm on a virtual X display, checked
# through the key log and the exit status (see xkeys.py). Skipped where the
# release has no mlterm (Debian 13).
if ! command -v mlterm >/dev/null && ! apt-cache policy mlterm 2>/dev/null | grep -q 'Candidate: [^(]'; then
    echo "SKIP: this release has no mlterm"
    exit 77
fi
exec python3 "$(dirname "$0")/xkeys.py" mlterm "$1"
