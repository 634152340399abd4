// Soak driver: millions of random keys over the whole program on the headless
// backend, in a child process watched for crashes and hangs; reports keys per
// second and memory, and minimises the keys of any failure.
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzzdriver.h"

namespace {

// Caps --session-keys, because it sizes the key array in the shared mapping. ParseOptions enforces
// it, so raising it enlarges the mapping by two script entries per key.
constexpr long MAX_SESSION_KEYS = 1000000;
constexpr int HANG_SECONDS = 20;    // a key that takes this long is a hang
constexpr int REPLAY_SECONDS = 5;   // a replay of one session takes well under a second
constexpr int FAILURE_TEXT = 8192;
constexpr long MEMORY_SLACK_KB = 256;  // growth allowed between the first session and the end

// Shared between the soak child, the replay children and the watching parent.
struct SHARED {
    // Atomic because the parent polls it while the child is still recording. It counts script
    // entries, not keys, so it is also the length of the valid part of the script below.
    std::atomic<long> progress;  // entries of the current session's script recorded
    long session;
    // Always NUL-terminated by StoreFailure. Failing replays write here too, so the text of the
    // soak's own failure lasts only until the first of them.
    char failure[FAILURE_TEXT];
    PC_KEY keys[2 * MAX_SESSION_KEYS];  // the script: keys and their typed-ahead marks
};

struct OPTIONS {
    long keys = 10000000;
    uint64_t seed = 1;
    long session_keys = 10000;
    long only_session = -1;  // run this session alone
};

enum OUTCOME : int16_t { PASSED, INVARIANT, CRASHED, HUNG, GREW };

// Equality compares all three fields. ReportFailure relies on this to accept a shorter script only
// if it ends in the same way, with the same signal and the same check.
struct ENDING {
    OUTCOME outcome = PASSED;
    int signal = 0;
    std::string check;  // the failed check, without its numbers

    bool operator==(const ENDING&) const = default;
};

// These exit statuses carry the child's verdict to Watch, which takes 0 as a pass and any other
// status as a crash.
constexpr int EXIT_GREW = 2;
constexpr int EXIT_INVARIANT = 3;

SHARED* shared = nullptr;

// The seed depends only on the run's seed and the session number, so one session can be repeated
// without running those before it. Overflow wraps, and sessions of one run get consecutive values.
uint64_t SessionSeed(uint64_t seed, long session) {
    return seed * 0x100000001B3ULL + static_cast<uint64_t>(session);
}

// The field is matched as a line prefix and must include its colon; strtol then skips the blanks
// and stops before the unit. Gives -1 if the field is not found.
long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
    }
    return -1;
}

void StoreFailure(const std::string& failure) {
    size_t n = failure.size() < FAILURE_TEXT - 1 ? failure.size() : FAILURE_TEXT - 1;
    std::memcpy(shared->failure, failure.data(), n);
    shared->failure[n] = '\0';
}

// The kind of check that failed: the first failure line without its numbers
// and quoted texts, so that a shorter script may fail with other values.
std::string CheckName(std::string_view failure) {
    // For example, 'key 12: row 25 shows "ab"' first loses everything up to the colon and blank,
    // then its digits and quoted text, leaving "row  shows " with both blanks around the number
    // kept.
    std::string_view line = failure.substr(0, failure.find('\n'));
    size_t colon = line.find(": ");
    if (colon != std::string_view::npos) line = line.substr(colon + 2);
    std::string name;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') quoted = !quoted;
        if (!quoted && c != '"' && (c < '0' || c > '9')) name += c;
    }
    return name;
}

// ---- The soak run (child) ----------------------------------------------------

[[noreturn]] void Soak(const OPTIONS& options) {
    std::span<PC_KEY> record(shared->keys, static_cast<size_t>(2 * options.session_keys));
    long first = options.only_session >= 0 ? options.only_session : 0;
    // Rounds up so that a remainder gets a session: 25000 keys in sessions of 10000 give (25000 +
    // 9999) / 10000 = 3.
    long sessions = options.only_session >= 0 ? 1 : (options.keys + options.session_keys - 1) / options.session_keys;
    long keys = 0;
    long handled = 0;
    long quits = 0;
    long rss_start = 0;
    long peak_start = 0;
    auto started = std::chrono::steady_clock::now();
    for (long n = first; n < first + sessions; ++n) {
        shared->session = n;
        // Starts the count afresh, since each session records over the previous script. After a
        // failure the parent then finds only the entries of the failing session.
        shared->progress.store(0);
        SEEDED_CHOOSER chooser(SessionSeed(options.seed, n));
        // The last session gets only what is left of the total, so 25000 keys end with a budget of
        // 5000 when the first two sessions read 10000 each.
        long budget = options.keys - keys < options.session_keys ? options.keys - keys : options.session_keys;
        FUZZ_RESULT r = FuzzRun(chooser, FUZZ_OPTIONS{budget, record, &shared->progress});
        keys += r.keys;
        handled += r.handled;
        quits += r.quits;
        if (!r.failure.empty()) {
            StoreFailure(r.failure);
            std::_Exit(EXIT_INVARIANT);
        }
        // The baseline is taken after a whole session, so memory that the program sets up once and
        // keeps does not count as growth.
        if (n == first) {
            rss_start = StatusKb("VmRSS:");
            peak_start = StatusKb("VmHWM:");
        }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    long rss_end = StatusKb("VmRSS:");
    long peak_end = StatusKb("VmHWM:");
    std::printf("keys read: %ld in %ld sessions (seed %llu), keys handled: %ld, quits: %ld\n", keys, sessions,
                static_cast<unsigned long long>(options.seed), handled, quits);
    std::printf("time: %.1f s, %.0f keys per second\n", seconds, static_cast<double>(keys) / seconds);
    std::printf("peak memory: %ld kB after the first session, %ld kB at the end (resident %ld kB, %ld kB)\n",
                peak_start, peak_end, rss_start, rss_end);
    bool grew = peak_end - peak_start > MEMORY_SLACK_KB || rss_end - rss_start > MEMORY_SLACK_KB;
    if (grew) std::printf("memory grew\n");
    // _Exit does not flush stdio buffers, so without this the report could be lost when stdout is
    // not a terminal.
    std::fflush(stdout);
    std::_Exit(grew ? EXIT_GREW : 0);
}

// ---- Watching children ----------------------------------------------------------

// A child dies with the soak, whatever ends the soak.
pid_t ForkChild() {
    // Text still buffered at the fork would be copied into the child and could be printed twice.
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) prctl(PR_SET_PDEATHSIG, SIGKILL);
    return child;
}

// Wait for a child, killing it when its progress counter stands still (or,
// without a counter, when it runs too long).
ENDING Watch(pid_t child, bool counts_keys) {
    // No counter value equals -1, so the first pass always starts the clock. Without a counter the
    // value then stays 0, which turns the limit into one on the whole run.
    long last = -1;
    auto moved = std::chrono::steady_clock::now();
    auto limit = std::chrono::seconds(counts_keys ? HANG_SECONDS : REPLAY_SECONDS);
    for (;;) {
        int status = 0;
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) {
            // The signal test comes first because an exit status has meaning only for a child that
            // exited normally.
            if (WIFSIGNALED(status)) return ENDING{CRASHED, WTERMSIG(status), ""};
            if (WEXITSTATUS(status) == EXIT_INVARIANT) return ENDING{INVARIANT, 0, CheckName(shared->failure)};
            if (WEXITSTATUS(status) == 0) return ENDING{};
            if (WEXITSTATUS(status) == EXIT_GREW) return ENDING{GREW, 0, ""};
            return ENDING{CRASHED, 0, "exit status " + std::to_string(WEXITSTATUS(status))};
        }
        long now = counts_keys ? shared->progress.load() : 0;
        if (now != last) {
            last = now;
            moved = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - moved > limit) {
            kill(child, SIGKILL);
            // Reaps the killed child, so no zombie remains and nothing writes to the shared memory
            // once the caller reads it.
            waitpid(child, &status, 0);
            return ENDING{HUNG, 0, ""};
        }
        // Replays are short and the minimiser may need many of them, so they are polled every 2 ms
        // rather than every 200 ms.
        usleep(counts_keys ? 200000 : 2000);
    }
}

// The keys need no shared memory, as the fork gives the child its own copy. Only the failure text
// has to travel back.
ENDING ReplayInChild(std::span<const PC_KEY> keys) {
    pid_t child = ForkChild();
    if (child == 0) {
        FUZZ_RESULT r = Replay(keys);
        if (r.failure.empty()) std::_Exit(0);
        StoreFailure(r.failure);
        std::_Exit(EXIT_INVARIANT);
    }
    return Watch(child, false);
}

const char* OutcomeName(const ENDING& ending) {
    switch (ending.outcome) {
    case INVARIANT: return "invariant failure";
    case CRASHED: return "crash";
    case HUNG: return "hang";
    default: return "no failure";
    }
}

int ReportFailure(const ENDING& ending, const OPTIONS& options) {
    long n = shared->progress.load();
    std::printf("%s in session %ld of seed %llu after %ld script entries", OutcomeName(ending), shared->session,
                static_cast<unsigned long long>(options.seed), n);
    if (ending.signal != 0) std::printf(" (signal %d)", ending.signal);
    // Printed before any replay, which could overwrite the text.
    std::printf("\n%s", ending.outcome == INVARIANT ? shared->failure : "");
    std::printf("rerun: soak --seed %llu --session-keys %ld --session %ld\n",
                static_cast<unsigned long long>(options.seed), options.session_keys, shared->session);
    std::vector<PC_KEY> keys(shared->keys, shared->keys + n);
    // A hang matches although the soak and the replay have different time limits, because the
    // ending records no duration.
    auto fails = [&ending](std::span<const PC_KEY> k) { return ReplayInChild(k) == ending; };
    if (!fails(keys)) {
        std::printf("the recorded keys do not fail again on replay\n");
        return 1;
    }
    // Every replay of a hang waits out the hang.
    std::vector<PC_KEY> small = Minimise(keys, fails, ending.outcome == HUNG ? 50 : 20000);
    std::printf("minimised to %zu keys: %s\n", small.size(), KeysAsCode(small).c_str());
    // The shared text may come from another script tried while minimising, so the final one runs
    // once more to show its own message.
    if (ReplayInChild(small).outcome == INVARIANT) std::printf("%s", shared->failure);
    return 1;
}

bool ParseOptions(int argc, char** argv, OPTIONS& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string_view name = argv[i];
        long long value = std::strtoll(argv[i + 1], nullptr, 10);
        if (name == "--keys") {
            options.keys = value;
        } else if (name == "--seed") {
            options.seed = static_cast<uint64_t>(value);
        } else if (name == "--session-keys") {
            options.session_keys = value;
        } else if (name == "--session") {
            options.only_session = value;
        } else {
            return false;
        }
    }
    // An odd argc means the program name plus complete pairs; the loop skips a lone last option,
    // and this test rejects it.
    return argc % 2 == 1 && options.keys > 0 && options.session_keys > 0 && options.session_keys <= MAX_SESSION_KEYS;
}

}  // namespace

int main(int argc, char** argv) {
    OPTIONS options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: soak [--keys N] [--seed S] [--session-keys M] [--session K]\n"
                     "Random keys over the whole program, N in all (10000000), in sessions of M keys (10000)\n"
                     "that each start the program afresh from a seed derived from S and the session number.\n");
        return 64;
    }
    void* memory = mmap(nullptr, sizeof(SHARED), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        std::perror("soak: mmap");
        return 1;
    }
    // Must happen before the first fork, so that every child inherits the pointer to the same
    // shared mapping.
    shared = new (memory) SHARED{};
    pid_t child = ForkChild();
    if (child == 0) Soak(options);
    ENDING ending = Watch(child, true);
    if (ending.outcome == PASSED) return 0;
    if (ending.outcome == GREW) return EXIT_GREW;
    return ReportFailure(ending, options);
}
