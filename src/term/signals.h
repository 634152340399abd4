// The terminal's signals: a change of window size, suspension and
// continuation, and every signal that ends the process, which gives the
// terminal back first.
#pragma once

// What the handlers do with the terminal; both must be safe in a signal
// handler, and do nothing where the terminal is not the program's.
struct TERMINAL_HOOKS {
    void (*give_back)();
    void (*take_again)();
};

// Before curses starts: it keeps these handlers and installs none of its own.
// False when the pipe that wakes the main loop cannot be made.
bool InstallSignals(const TERMINAL_HOOKS& hooks);
// Every handled signal back to its disposition from before start-up.
void RestoreSignals();
// Whether the window may have changed (a resize, or a continuation after
// which anything may have been drawn over it) since WindowChangeSeen.
bool WindowChangePending();
void WindowChangeSeen();
// The descriptor that becomes readable when a handler wants the main loop
// awake, and the emptying of it.
int SignalWakeDescriptor();
void DrainSignalWake();
