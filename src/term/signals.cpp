// The terminal's signal handlers: resize, suspension and continuation only
// record that they came and wake the main flow, which does the terminal's
// work; the signals that end the process give the terminal back first.
#include "term/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace {

void (*give_back)() = nullptr;
int signal_pipe[2] = {-1, -1};
volatile sig_atomic_t window_changed = 0;
volatile sig_atomic_t stop_requested = 0;
volatile sig_atomic_t continued = 0;

// Signals whose default action ends the process; the real-time signals
// (SIGRTMIN..SIGRTMAX) are handled alike.
constexpr int ENDING_SIGNALS[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1, SIGSEGV,
    SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,  SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// A fault of the program's own comes from the instruction that made it.
bool IsFault(int sig) { return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL; }

// Each handled signal's disposition from before start-up, put back on leaving.
std::array<struct sigaction, NSIG> saved_actions{};
std::array<bool, NSIG> handled{};

void WakeMainLoop() {
    if (signal_pipe[1] >= 0) (void)!write(signal_pipe[1], "w", 1);
}

void OnResize(int, siginfo_t*, void*) {
    int saved = errno;
    window_changed = 1;
    WakeMainLoop();
    errno = saved;
}

void Unblock(int sig) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// A signal that ends the process: restore the terminal, then end as the
// signal does by default, so that the exit status tells which it was. A
// fault the program made goes to the action from before start-up (the
// default, or a sanitizer's report) by faulting again, at its own address.
void OnEndingSignal(int sig, siginfo_t* info, void*) {
    give_back();
    // A fault returns to the faulting instruction, which faults again.
    if (IsFault(sig) && info != nullptr && info->si_code > 0) {
        sigaction(sig, &saved_actions[sig], nullptr);
        return;
    }
    signal(sig, SIG_DFL);
    Unblock(sig);
    raise(sig);
}

// Continued after any stop (our own suspension, SIGSTOP, a job stopped by
// the shell): the main flow takes the terminal again and redraws what may
// have been drawn over it.
void OnContinue(int, siginfo_t*, void*) {
    int saved = errno;
    continued = 1;
    window_changed = 1;
    WakeMainLoop();
    errno = saved;
}

// Suspension from outside (the terminal's own Ctrl-Z is an ordinary key in
// raw mode): the main flow gives the terminal back and stops.
void OnSuspend(int, siginfo_t*, void*) {
    int saved = errno;
    stop_requested = 1;
    WakeMainLoop();
    errno = saved;
}

// Install handler for sig, unless sig was ignored when we started.
void Handle(int sig, void (*handler)(int, siginfo_t*, void*), int flags) {
    struct sigaction action {};
    sigfillset(&action.sa_mask);  // one handler at a time
    action.sa_sigaction = handler;
    action.sa_flags = flags | SA_SIGINFO;
    if (sigaction(sig, nullptr, &saved_actions[sig]) != 0 || saved_actions[sig].sa_handler == SIG_IGN) return;
    sigaction(sig, &action, nullptr);
    handled[sig] = true;
}

}  // namespace

bool InstallSignals(void (*terminal_give_back)()) {
    if (signal_pipe[0] < 0 && pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    give_back = terminal_give_back;
    // Without SA_RESTART: a write to a terminal that does not read returns,
    // and the main flow can act on them.
    Handle(SIGWINCH, OnResize, 0);
    Handle(SIGCONT, OnContinue, 0);
    Handle(SIGTSTP, OnSuspend, 0);
    for (int sig : ENDING_SIGNALS) Handle(sig, OnEndingSignal, 0);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Handle(sig, OnEndingSignal, 0);
    return true;
}

void RestoreSignals() {
    for (int sig = 1; sig < NSIG; ++sig) {
        if (handled[sig]) sigaction(sig, &saved_actions[sig], nullptr);
        handled[sig] = false;
    }
}

bool WindowChangePending() { return window_changed != 0; }
void WindowChangeSeen() { window_changed = 0; }
void NoteWindowChange() { window_changed = 1; }

bool StopRequested() { return stop_requested != 0; }

bool TakeStopRequest() {
    if (stop_requested == 0) return false;
    stop_requested = 0;
    return true;
}

bool TakeContinuation() {
    if (continued == 0) return false;
    continued = 0;
    return true;
}

void StopProcess() {
    struct sigaction ours {};
    sigaction(SIGTSTP, nullptr, &ours);
    signal(SIGTSTP, SIG_DFL);
    Unblock(SIGTSTP);
    raise(SIGTSTP);  // stops here until continued; at once where the stop is discarded
    sigaction(SIGTSTP, &ours, nullptr);
}

void BlockEndingSignals(sigset_t& before) {
    sigset_t ending;
    sigemptyset(&ending);
    // Those an instruction raises stay deliverable: blocked, the kernel
    // would end the process without its handler.
    for (int sig : ENDING_SIGNALS) {
        if (!IsFault(sig) && sig != SIGTRAP && sig != SIGSYS) sigaddset(&ending, sig);
    }
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&ending, sig);
    sigprocmask(SIG_BLOCK, &ending, &before);
}
int SignalWakeDescriptor() { return signal_pipe[0]; }

void DrainSignalWake() {
    char drain[64];
    (void)!read(signal_pipe[0], drain, sizeof drain);
}
