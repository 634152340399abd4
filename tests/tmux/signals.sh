# SIGTERM, SIGHUP, SIGINT, SIGQUIT and a fatal SIGSEGV sent to a running
# calculator restore the terminal before it dies.
. "$(dirname "$0")/common.inc"

for sig in TERM HUP INT QUIT SEGV; do
    start_tervan "$1" LANG=C.UTF-8
    wait_for 'Morvex v. 1.00'
    keys F8 Insert   # change the cursor shape and the line base first
    sleep 0.2
    kill -"$sig" "$(tervan_pid)"
    wait_exit >/dev/null
    check_stty_restored
    check_primary_screen
done
echo PASS
