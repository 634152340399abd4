// The terminal's signals: a change of window size, suspension and
// continuation, recorded for the main flow, and every signal that ends the
// process, which gives the terminal back first.
#pragma once

#include <csignal>

// Before the terminal's modes change. terminal_give_back restores the
// terminal when a signal ends the process; it must be safe in a signal
// handler, and do nothing where the terminal is not the program's. False
// when the pipe that wakes the main loop cannot be made.
bool InstallSignals(void (*terminal_give_back)());
// Every handled signal back to its disposition from before start-up.
void RestoreSignals();
// Whether the window may have changed (a resize, or a continuation after
// which anything may have been drawn over it) since WindowChangeSeen;
// NoteWindowChange says so from the main flow.
bool WindowChangePending();
void WindowChangeSeen();
void NoteWindowChange();
// Whether SIGTSTP has come; TakeStopRequest takes it (true once for it).
bool StopRequested();
bool TakeStopRequest();
// True once after each SIGCONT.
bool TakeContinuation();
// Stop as SIGTSTP does by default; returns when continued, or at once
// where the kernel discards the stop (an orphaned process group).
void StopProcess();
// Block the signals that end the process from outside (not the faults),
// the mask from before into before.
void BlockEndingSignals(sigset_t& before);
// The descriptor that becomes readable when a handler wants the main loop
// awake, and the emptying of it.
int SignalWakeDescriptor();
void DrainSignalWake();
