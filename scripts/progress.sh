# What ./run and ./test show while they work, sourced by scripts/packages.sh:
# a line for each phase with the time since the command started, and while a
# long step runs (apt-get, a build, the tests) a line at least every
# PROGRESS_EVERY seconds that says how far it is. The step's whole output
# stays in its log.

PROGRESS_STARTED=$(date +%s)
PROGRESS_EVERY=10

# minutes SECONDS: as M:SS.
minutes() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }

# elapsed: the time since the command started, as M:SS.
elapsed() { minutes $(($(date +%s) - PROGRESS_STARTED)); }

# phase TEXT...: what starts now, on standard error.
phase() { echo "[$(elapsed)] $*" >&2; }

# heartbeat LOG: every PROGRESS_EVERY seconds, the step's time so far and
# the last line of its log (for a build: the percentage and what it builds;
# for apt-get: what it fetches or unpacks). Runs in the background until
# killed or until the command's shell ($$) is gone (an interrupt does not
# reach a background job); its sleep holds no output open once it is killed.
heartbeat() {
    heartbeat_since=$(date +%s)
    while sleep "$PROGRESS_EVERY" </dev/null >/dev/null 2>&1 && kill -0 $$ 2>/dev/null; do
        echo "[$(elapsed)]   $(($(date +%s) - heartbeat_since)) s: $(tail -n 1 "$1" 2>/dev/null | cut -c 1-90)" >&2
    done
}

# with_heartbeat LOG COMMAND...: run the command with its output in LOG and
# a heartbeat while it runs; returns its exit status. The command runs in
# the foreground, where an interrupt reaches it.
with_heartbeat() {
    beat_log=$1
    shift
    heartbeat "$beat_log" &
    beat_pid=$!
    beat_status=0
    "$@" >"$beat_log" 2>&1 || beat_status=$?
    kill "$beat_pid" 2>/dev/null || true
    wait "$beat_pid" 2>/dev/null || true
    return "$beat_status"
}

# quietly LOG COMMAND...: with_heartbeat; on failure show the end of LOG and
# stop.
quietly() {
    with_heartbeat "$@" || failed "$@"
}

# failed LOG COMMAND...: the end of LOG and what failed; stops.
failed() {
    tail -n 40 "$1" >&2
    failed_log=$1
    shift
    echo "Failed: $* (whole output in $failed_log)" >&2
    exit 1
}

# run_tests LOG CTEST_ARGUMENT...: ctest in the current folder, its lines
# shown as they come and kept in LOG; when it has printed nothing for
# PROGRESS_EVERY seconds (ctest prints a test when it starts and when it
# ends), a line with the tests done of all and those running longer than
# that, with their time. Returns ctest's exit status. The lines are read by
# the shell, which reads a pipe as it comes (awk may wait for a block).
run_tests() {
    tests_log=$1
    shift
    tests_total=$(ctest -N "$@" | sed -n 's/^Total Tests: //p')
    : >"$tests_log"
    {
        while sleep 2 </dev/null >/dev/null 2>&1; do echo "tervan-progress-tick $(date +%s)"; done &
        tests_ticker=$!
        tests_status=0
        ctest "$@" 2>&1 || tests_status=$?
        kill "$tests_ticker" 2>/dev/null || true
        echo "tervan-progress-end $tests_status"
    } | {
        set -f
        now=$(date +%s)
        quiet_since=$now
        tests_done=0
        running=""
        while IFS= read -r line; do
            case $line in
            "tervan-progress-end "*) exit "${line#tervan-progress-end }" ;;
            "tervan-progress-tick "*)
                now=${line#tervan-progress-tick }
                [ $((now - quiet_since)) -ge "$PROGRESS_EVERY" ] || continue
                long=""
                for entry in $running; do
                    [ $((now - ${entry%%:*})) -lt "$PROGRESS_EVERY" ] ||
                        long="$long, ${entry#*:} $(minutes $((now - ${entry%%:*})))"
                done
                echo "[$(elapsed)]   tests: $tests_done of ${tests_total:-?} done${long:+; still running:${long#,}}" >&2
                quiet_since=$now
                continue
                ;;
            esac
            printf '%s\n' "$line"
            printf '%s\n' "$line" >>"$tests_log"
            quiet_since=$now
            # "Start 12: name" when a test starts, "3/40 Test #12: name ..." when it ends.
            set -- $line
            if [ "${1:-}" = Start ]; then
                running="$running $now:$3"
            elif [ "${2:-}" = Test ] && [ "${1#*/}" != "$1" ]; then
                tests_done=$((tests_done + 1))
                kept=""
                for entry in $running; do
                    [ "${entry#*:}" = "$4" ] || kept="$kept $entry"
                done
                running=$kept
            fi
        done
        exit 1
    }
}
