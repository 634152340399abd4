// The terminal's signal handlers: resize, suspension and continuation, and
// the signals that end the process, each giving the terminal back first.
#include "term/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace {

TERMINAL_HOOKS terminal{};
int signal_pipe[2] = {-1, -1};
volatile sig_atomic_t window_changed = 0;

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

// A fault returns to the faulting instruction, which faults again.
bool IsFault(int sig) { return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL; }

// A signal that ends the process: restore the terminal, then end as the
// signal does by default, so that the exit status tells which it was. A
// fault the program made goes to the action from before start-up (the
// default, or a sanitizer's report) by faulting again, at its own address.
void OnEndingSignal(int sig, siginfo_t* info, void*) {
    terminal.give_back();
    if (IsFault(sig) && info != nullptr && info->si_code > 0) {
        sigaction(sig, &saved_actions[sig], nullptr);
        return;
    }
    signal(sig, SIG_DFL);
    Unblock(sig);
    raise(sig);
}

// Continued after any stop (our own suspension, SIGSTOP, a job stopped by
// the shell): take the terminal again and redraw what may have been drawn
// over it.
void OnContinue(int, siginfo_t*, void*) {
    int saved = errno;
    terminal.take_again();
    window_changed = 1;
    WakeMainLoop();
    errno = saved;
}

// Suspension from outside (the terminal's own Ctrl-Z is an ordinary key in
// raw mode): give the terminal back and stop. SIGCONT, held back until this
// handler returns, takes it again (here, where SIGCONT was ignored at start).
void OnSuspend(int sig, siginfo_t* info, void* context) {
    int saved = errno;
    terminal.give_back();
    struct sigaction ours {};
    sigaction(sig, nullptr, &ours);
    signal(sig, SIG_DFL);
    Unblock(sig);
    raise(sig);  // stops here until continued
    sigaction(sig, &ours, nullptr);
    if (!handled[SIGCONT]) OnContinue(SIGCONT, info, context);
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

bool InstallSignals(const TERMINAL_HOOKS& hooks) {
    if (signal_pipe[0] < 0 && pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    terminal = hooks;
    Handle(SIGWINCH, OnResize, SA_RESTART);
    Handle(SIGCONT, OnContinue, SA_RESTART);
    Handle(SIGTSTP, OnSuspend, SA_RESTART);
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
int SignalWakeDescriptor() { return signal_pipe[0]; }

void DrainSignalWake() {
    char drain[64];
    (void)!read(signal_pipe[0], drain, sizeof drain);
}
