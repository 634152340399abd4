// The terminal: sets it up from its terminfo description and gives it back
// as it was on every way out (mirror sequences, safe in a signal handler),
// keeps the window's size, loads the terminfo strings the renderer uses, and
// is the backend that sends the rendered screen and takes the keys. The
// only file that includes curses (for terminfo alone: curses itself never
// writes, expands or waits for anything).
#include "term/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "term/clipboard.h"
#include "term/clock.h"
#include "term/input.h"
#include "term/keylog.h"
#include "term/render.h"
#include "term/signals.h"
#include "term/terminfo.h"
#include "text.h"

// Terminfo last: its macros (lines, columns, bell...) must not reach our headers.
#include <term.h>

namespace {

struct TERMINAL {
    bool open = false;
    bool linux_console = false;
    bool too_small = false;
    int rows = 0;  // the window's size, no more than the screen's
    int cols = 0;
    termios saved_termios{};
    termios raw_termios{};  // ours, set again after a suspension
    // A non-blocking descriptor of the program's own on the terminal, for
    // the way out: the file description shared with the shell is never
    // made non-blocking. -1 where none could be opened.
    int restore_fd = -1;
    RENDER_CAPS caps;
    SHOWN shown;
    // The output of the update being built, sent in one write.
    std::string out;
    std::string cursor_shape;  // a cursor style to send with the next update
    bool screen_owed = false;  // an update was held back while keys waited
    int64_t shown_ms = 0;      // when the last update was sent
    // Built once at start-up, without padding, read by the signal handlers
    // too: what entering sends, our own start-up sequences and what undoes
    // them, what clears the screen in the terminal's default colours, and
    // what curses would send on leaving.
    std::string enter;
    std::string start;
    std::string undo;
    std::string wipe;
    std::string leave;
};

TERMINAL tty;

volatile sig_atomic_t owned = 0;  // between start-up and the way out: signals' terminal work is done
volatile sig_atomic_t taken = 0;  // the terminal is in our modes
enum CURSOR_STYLE : int { STYLE_TERMINAL, STYLE_UNDERLINE, STYLE_BLOCK };
volatile sig_atomic_t cursor_style = STYLE_TERMINAL;

// How long the way out may try to write to a terminal that does not read.
constexpr int64_t RESTORE_WRITE_MS = 100;

// Whether fd takes output within ms milliseconds (0: now).
bool WritableWithin(int fd, int64_t ms) {
    pollfd out{fd, POLLOUT, 0};
    return ms >= 0 && poll(&out, 1, static_cast<int>(ms)) > 0;
}

// Write text to the terminal until deadline_ms, without waiting longer.
// When the terminal does not read, the screen output still queued is thrown
// away once, to make room for text. Without a descriptor of our own the
// writes go to standard output, which blocks: in pieces small enough for
// the room that poll reports. Safe in a signal handler.
void WriteBefore(std::string_view text, int64_t deadline_ms) {
    constexpr size_t PIECE = 256;
    const bool own = tty.restore_fd >= 0;
    const int fd = own ? tty.restore_fd : STDOUT_FILENO;
    bool flushed = false;
    while (!text.empty()) {
        const int64_t wait_ms = flushed ? deadline_ms - MonotonicMs() : 0;
        if (!own && !WritableWithin(fd, wait_ms)) {
            if (flushed) return;
            tcflush(fd, TCOFLUSH);
            flushed = true;
            continue;
        }
        ssize_t n = write(fd, text.data(), own ? text.size() : std::min(text.size(), PIECE));
        if (n > 0) {
            text.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || errno != EAGAIN) return;
        if (!flushed) {
            tcflush(fd, TCOFLUSH);
            flushed = true;
            continue;
        }
        if (!WritableWithin(fd, deadline_ms - MonotonicMs())) return;
    }
}

// Write the texts without ever blocking, all within RESTORE_WRITE_MS.
void WriteWithDeadline(std::initializer_list<std::string_view> texts) {
    int64_t deadline = MonotonicMs() + RESTORE_WRITE_MS;
    for (std::string_view text : texts) WriteBefore(text, deadline);
}

// A descriptor of our own on the terminal of standard output, non-blocking:
// the terminal's device opened again, or else the controlling terminal
// where standard output is it. -1 where neither opens.
int OpenRestoreDescriptor() {
    constexpr int FLAGS = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    const char* device = ttyname(STDOUT_FILENO);
    int fd = device != nullptr ? open(device, FLAGS) : -1;
    if (fd < 0 && tcgetsid(STDOUT_FILENO) == getsid(0)) fd = open("/dev/tty", FLAGS);
    return fd;
}

// A terminfo string capability as the terminal description has it, or null
// when the terminal has none.
const char* RawCapability(const char* name) {
    char* value = tigetstr(name);
    return value == nullptr || value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

// A terminfo string capability without its padding (never waited for, never
// written), or empty when the terminal has none.
std::string Capability(const char* name) {
    const char* value = RawCapability(name);
    return value == nullptr ? std::string() : WithoutPadding(value);
}

// The cursor style sequences: the terminal's own, and the two we set.
std::string_view CursorSequence(int style) {
    if (tty.linux_console) {
        constexpr std::array<std::string_view, 3> LINUX = {"\x1b[?0c", "\x1b[?2c", "\x1b[?6c"};
        return LINUX[style];
    }
    constexpr std::array<std::string_view, 3> XTERM = {"\x1b[0 q", "\x1b[4 q", "\x1b[2 q"};
    return XTERM[style];
}

// Give the terminal back as it was: the same sequences and modes on every
// way out, suspension included, after what is left of an update that was
// being written. Never blocks; safe in a signal handler. The terminal
// counts as ours until its modes are back, so that a fault meanwhile
// restores it again.
void RestoreTerminal(std::string_view unsent) {
    if (!taken) return;
    WriteWithDeadline({unsent, cursor_style != STYLE_TERMINAL ? CursorSequence(STYLE_TERMINAL) : std::string_view(),
                       tty.undo, tty.wipe, tty.leave});
    tcsetattr(STDIN_FILENO, TCSANOW, &tty.saved_termios);
    tcflush(STDIN_FILENO, TCIFLUSH);  // keys typed meanwhile are ours, not the shell's
    taken = 0;
}

// The way out of a signal that ends the process.
void RestoreOnSignal() { RestoreTerminal({}); }

// The way out from the main flow: with the signals that end the process
// blocked, so that one sent meanwhile waits for the restore to finish.
void GiveBack(std::string_view unsent) {
    sigset_t before;
    BlockEndingSignals(before);
    RestoreTerminal(unsent);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

// Take the terminal again after a stop: the mirror image of
// RestoreTerminal, with start-up's modes and sequences, sent with the next
// update, which redraws the whole screen. After a stop from outside
// (SIGSTOP) the terminal was never given back, but the shell has set its
// own modes meanwhile: they are set again, and the start sequences are
// undone before they are sent again, so that what they save is still what
// the terminal had before start-up. A signal that ends the process waits
// until the modes set here count as ours, so that it restores them.
void TakeAgain() {
    bool again = taken;
    sigset_t before;
    BlockEndingSignals(before);
    tcsetattr(STDIN_FILENO, TCSANOW, &tty.raw_termios);
    taken = 1;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    std::string sequences = again ? tty.undo : std::string();
    sequences += tty.enter;
    sequences += tty.start;
    if (cursor_style != STYLE_TERMINAL) sequences += CursorSequence(cursor_style);
    tty.out.insert(0, sequences);
    NoteWindowChange();
}

// The terminal work that signals ask for, in the main flow: a suspension
// gives the terminal back (what is left of the update being written first)
// and stops; once continued, or at once where the kernel discards the stop,
// the terminal is taken again. So it is after any other stop.
void ActOnSignals(std::string_view unsent = {}) {
    if (!owned) return;
    if (TakeStopRequest()) {
        GiveBack(unsent);
        StopProcess();
        TakeContinuation();
        TakeAgain();
    } else if (TakeContinuation()) {
        TakeAgain();
    }
}

// Write an update to the terminal, waiting while it does not read. A
// suspension interrupts the wait and is acted on at once.
void WriteUpdate(std::string_view text) {
    while (!text.empty()) {
        if (StopRequested()) {
            ActOnSignals(text);
            return;
        }
        ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
        if (n > 0) {
            text.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return;  // the terminal is gone: the input says so
    }
}

// The sequences sent after start-up, and the ones that undo them, in
// mirror order. The Linux console gets its own; every other terminal the
// xterm-compatible ones, which terminals without them ignore. Built before
// any handler may read them.
void BuildSequences() {
    if (tty.linux_console) {
        tty.start = "\x1b[10;200]";  // bell pitch 200 Hz
        tty.start += "\x1b[11;70]";  // bell duration 70 ms
        tty.undo = "\x1b[10]\x1b[11]";
    } else {
        tty.start = "\x1b[?1036s";   // save metaSendsEscape
        tty.start += "\x1b[?1036h";  // Alt sends an ESC prefix instead of an 8-bit character
        tty.start += "\x1b[>4;2m";   // modifyOtherKeys 2: Ctrl-M apart from Enter
        tty.start += "\x1b[>1u";     // kitty keyboard protocol: disambiguate
        tty.start += "\x1b[?2004h";  // bracketed paste: a paste comes as one text
        tty.undo = "\x1b[?2004l";    // bracketed paste off
        tty.undo += "\x1b[<u";       // pop the kitty flags
        tty.undo += "\x1b[>4m";      // modifyOtherKeys off
        tty.undo += "\x1b[?1036r";   // restore metaSendsEscape
    }
    // What curses would send on entering: the alternate screen, and insert
    // mode off and automatic margins on, whatever an earlier program left.
    tty.enter = Capability("smcup") + Capability("rmir") + Capability("smam");
    // Nothing of the calculator may stay where there is no alternate screen
    // (GNU screen with altscreen off): clear in the default colours.
    tty.wipe = Capability("op") + Capability("sgr0") + Capability("clear");
    // What curses sends on leaving (reset the attributes, show the cursor,
    // leave the alternate screen).
    tty.leave = Capability("sgr0") + Capability("cnorm") + Capability("rmcup");
}

// A string with parameters as tiparm expanded it, any padding it computed removed.
std::string Expanded(const char* expanded) { return expanded == nullptr ? std::string() : WithoutPadding(expanded); }

// The renderer's strings: the cursor addresses of every cell and the colours
// expanded once here. Only strings that format their parameters as numbers
// come here (LoadTerminfo).
void LoadCapabilities(bool utf8) {
    RENDER_CAPS& caps = tty.caps;
    // Nearly every terminal's cup is ANSI's, without padding: the renderer
    // writes its addresses itself, which spares start-up 2,000 expansions.
    constexpr std::string_view ANSI_CUP = "\x1b[%i%p1%d;%p2%dH";
    std::string cup = Capability("cup");
    caps.ansi_cup = cup == ANSI_CUP;
    if (!caps.ansi_cup) caps.cup.resize(SCREEN_ROWS * SCREEN_COLS);
    for (int y = 0; y < SCREEN_ROWS && !caps.ansi_cup && !cup.empty(); ++y) {
        for (int x = 0; x < SCREEN_COLS; ++x) caps.cup[y * SCREEN_COLS + x] = Expanded(tiparm(cup.c_str(), y, x));
    }
    std::string setaf = Capability("setaf");
    std::string setab = Capability("setab");
    for (int colour = 0; colour < TERMINAL_COLOURS; ++colour) {
        if (!setaf.empty()) caps.setaf[colour] = Expanded(tiparm(setaf.c_str(), colour));
        if (!setab.empty()) caps.setab[colour] = Expanded(tiparm(setab.c_str(), colour));
    }
    caps.sgr0 = Capability("sgr0");
    caps.bold = Capability("bold");
    caps.op = Capability("op");
    caps.el = Capability("el");
    caps.clear = Capability("clear");
    caps.bel = Capability("bel");
    if (caps.bel.empty()) caps.bel = Capability("flash");
    caps.bce = tigetflag("bce") > 0;
    caps.last_cell = !(tigetflag("am") > 0 && tigetflag("xenl") <= 0);
    caps.short_moves = Capability("cr") == "\r" && Capability("cud1") == "\n";
    caps.utf8 = utf8;
    caps.colours16 = tigetnum("colors") >= 16;
}

// Send the output built so far, in one write. What a suspension meanwhile
// adds to the output waits for the next update.
void Flush() {
    std::string out;
    out.swap(tty.out);
    WriteUpdate(out);
    out.clear();
    if (tty.out.empty()) tty.out.swap(out);  // keeps the buffer's memory
}

// The window's size, but no more than the screen's: beyond 80x25 the window
// stays blank (a clear clears all of it).
bool BoundedWindowSize(int& rows, int& cols) {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return false;
    rows = std::min<int>(size.ws_row, SCREEN_ROWS);
    cols = std::min<int>(size.ws_col, SCREEN_COLS);
    return true;
}

void SizeWindow() {
    int rows = 0;
    int cols = 0;
    if (!BoundedWindowSize(rows, cols)) return;
    tty.rows = rows;
    tty.cols = cols;
}

// LINES or COLUMNS (a whole positive number), no more than bound; 0 where
// it is unset or not such a number.
int BoundedEnvironmentSize(const char* name, int bound) {
    const char* value = std::getenv(name);
    if (value == nullptr) return 0;
    char* end = nullptr;
    long size = std::strtol(value, &end, 10);
    if (end == value || *end != '\0' || size <= 0) return 0;
    return static_cast<int>(std::min<long>(size, bound));
}

// The size at start-up, as curses would take it, bounded: the window's;
// where the terminal reports none, LINES and COLUMNS, then the terminal
// description's lines and cols, then 24 x 80.
void SizeWindowAtStart() {
    if (BoundedWindowSize(tty.rows, tty.cols)) return;
    tty.rows = BoundedEnvironmentSize("LINES", SCREEN_ROWS);
    tty.cols = BoundedEnvironmentSize("COLUMNS", SCREEN_COLS);
    if (tty.rows == 0) tty.rows = tigetnum("lines") > 0 ? std::min(tigetnum("lines"), SCREEN_ROWS) : 24;
    if (tty.cols == 0) tty.cols = tigetnum("cols") > 0 ? std::min(tigetnum("cols"), SCREEN_COLS) : 80;
}

// The modes curses's raw, noecho and nonl set: bytes as they come, no
// signals from keys, no echo, no translation of CR and NL either way.
termios RawModes(termios modes) {
    modes.c_iflag &= ~(IXON | BRKINT | PARMRK | ICRNL);
    modes.c_lflag &= ~(ICANON | ISIG | IEXTEN | ECHO | ECHONL);
    modes.c_oflag &= ~(ONLCR | TABDLY);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

// Whether the terminal shows colours, as curses's has_colors and
// start_color decide it.
bool HasColours() {
    bool strings = (RawCapability("setf") != nullptr && RawCapability("setb") != nullptr) ||
                   (RawCapability("setaf") != nullptr && RawCapability("setab") != nullptr) ||
                   RawCapability("scp") != nullptr;
    return tigetnum("colors") >= 0 && tigetnum("pairs") >= 0 && strings;
}

void ApplyResize() {
    WindowChangeSeen();
    SizeWindow();
    tty.shown.redraw = true;
}

// Show the screen model, in one write with whatever output waits.
void PresentScreen(CURSOR_AT cursor_at = CURSOR_AT_MODEL) {
    ActOnSignals();
    if (WindowChangePending()) ApplyResize();
    tty.screen_owed = false;
    tty.too_small = WindowTooSmall(tty.rows, tty.cols);
    RenderScreen(Screen(), tty.caps, RENDER_WINDOW{tty.rows, tty.cols, cursor_at, tty.cursor_shape}, tty.shown,
                 tty.out);
    Flush();
    if (tty.too_small) return;
    tty.cursor_shape.clear();
    tty.shown_ms = MonotonicMs();
}

// Whether a key is waiting: in bytes read but not yet decoded, or at the terminal.
bool InputWaiting() { return InputBuffered() || TerminalHasInput(); }

// Whether an update is due: no key waits, or the screen has been held back
// for long enough.
bool ScreenDueNow(bool keys_waiting) { return ScreenDue(keys_waiting, MonotonicMs(), tty.shown_ms); }

// Before the program blocks for input, the screen held back while keys
// waited goes out (the bytes that followed them may have given no key), and
// what signals asked for meanwhile is done.
void BeforeInputWait() {
    ActOnSignals();
    if (WindowChangePending() || (tty.screen_owed && ScreenDueNow(InputWaiting()))) PresentScreen();
}

// The next key, until deadline_ms (NO_DEADLINE: however long it takes);
// the window redrawn when it changes meanwhile. An empty key once the
// terminal has gone away; false when the deadline came first.
bool TakeKey(TYPED_KEY& key, int64_t deadline_ms) {
    while (!WaitTerminalKey(key, BeforeInputWait, deadline_ms)) {
        if (InputGone()) {
            key = TYPED_KEY{};
            return true;
        }
        ActOnSignals();
        if (deadline_ms != NO_DEADLINE && MonotonicMs() >= deadline_ms) return false;
        if (WindowChangePending()) PresentScreen();
    }
    return true;
}

// Whether the window is too small for the screen, its size read again
// after a change that is not drawn yet.
bool WindowIsTooSmall() {
    int rows = 0;
    int cols = 0;
    if (!WindowChangePending() || !BoundedWindowSize(rows, cols)) return tty.too_small;
    return WindowTooSmall(rows, cols);
}

class TerminalBackendImpl : public Backend {
public:
    bool WaitKey(TYPED_KEY& key, int64_t deadline_ms) override {
        if (ScreenDueNow(InputWaiting())) PresentScreen();
        else tty.screen_owed = true;
        return TakeKey(key, deadline_ms);
    }
    bool PollKey(TYPED_KEY& key) override {
        ReadInput(0);
        return PollTerminalKey(key);
    }
    bool KeyWaiting() override { return InputWaiting(); }
    bool TooSmall() override { return WindowIsTooSmall(); }
    void Present() override { PresentScreen(); }
    // During a long calculation: what signals asked for, and a window change.
    void ShowWindowChange() override {
        ActOnSignals();
        if (WindowChangePending()) PresentScreen();
    }
    void SetCursorShape(int first_line, int) override {
        cursor_style = first_line >= 13 ? STYLE_UNDERLINE : STYLE_BLOCK;
        tty.cursor_shape = CursorSequence(cursor_style);  // sent with the next update
    }
    // The bell goes with the screen as it is, the cursor left where the
    // last update put it; while keys wait, alone.
    void Sound(int, bool keys_waiting) override {
        tty.out += tty.caps.bel;
        if (ScreenDueNow(keys_waiting)) PresentScreen(CURSOR_KEPT);
        else Flush();
    }
    void Delay(int ms) override {
        timespec wait{ms / 1000, (ms % 1000) * 1000000L};
        while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
        }
    }
    void NoSound() override {}
    // A program copies where one serves this environment; OSC 52 goes too,
    // with the next update in its one write, except to the Linux console,
    // which keeps no clipboard.
    COPIED CopyToClipboard(std::string_view text) override {
        const COPIED copied = CopyWithProgram(text);
        if (tty.linux_console) return copied;
        tty.out += ClipboardSequence(text);
        return copied == NO_CLIPBOARD ? SENT_TO_TERMINAL : copied;
    }
    int64_t NowMs() override { return MonotonicMs(); }
    bool InputEnded() override { return InputGone(); }
};

TerminalBackendImpl backend;

// The first capability the program sends with parameters whose parameters
// are not all formatted as numbers, or null: curses would read a string at
// the address that the number gives. Read as it is expanded, without its
// padding, which could hide a conversion ("%$<5>s").
const char* UnsafeParameterCapability() {
    for (const char* name : {"cup", "setaf", "setab"}) {
        if (!FormatsNumbersOnly(Capability(name))) return name;
    }
    return nullptr;
}

// Load the terminal's description, once terminfo knows the terminal, it can
// show the screen and what the program sends with parameters is safe to
// expand; nothing is written.
bool LoadTerminfo(std::string& error) {
    const char* name = std::getenv("TERM");
    const std::string cannot_move = "terminal type \"" + EscapeControls(name) + "\" cannot move the cursor";
    int status = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &status) != 0) {
        // Status 1: terminfo knows it, as a hard-copy terminal.
        error = status == 1 ? cannot_move : "unknown terminal type \"" + EscapeControls(name) + "\"";
        return false;
    }
    const char* unsafe = UnsafeParameterCapability();
    if (Capability("cup").empty()) {
        error = cannot_move;
    } else if (unsafe != nullptr) {
        error = "terminal type \"" + EscapeControls(name) + "\" is refused: its " + unsafe +
                " formats a parameter as a string (%s or %l)";
    } else {
        return true;
    }
    del_curterm(cur_term);
    return false;
}

}  // namespace

bool TerminalOpen(std::string& error) {
    // The character set is all the screen takes from the locale (UTF-8 or
    // not, for curses too); loading the other categories would only cost time.
    std::setlocale(LC_CTYPE, "");
    if (!CheckTerminalName(error) || !LoadTerminfo(error) || !OpenKeyLog(error)) return false;
    tcgetattr(STDIN_FILENO, &tty.saved_termios);
    const char* name = std::getenv("TERM");
    bool utf8 = LocaleIsUtf8();
    tty.linux_console = std::strncmp(name, "linux", 5) == 0;
    // On a virtual console the keymap in force says what the function keys send.
    InputOpen(utf8, name);
    tty.restore_fd = OpenRestoreDescriptor();
    if (!InstallSignals(RestoreOnSignal)) {
        error = "cannot create a pipe";
        return false;
    }
    SizeWindowAtStart();
    // Signals wait while the way out is being made ready: the restore
    // sequences, then our modes and their copy for after a suspension.
    sigset_t all{}, before{};
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    BuildSequences();
    const termios raw = RawModes(tty.saved_termios);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
    tcgetattr(STDIN_FILENO, &tty.raw_termios);
    taken = 1;  // every way out restores from here on
    owned = 1;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    // The terminal's own colours can be set back where it has op or oc, as
    // curses's use_default_colors decides.
    tty.caps.colours = HasColours();
    tty.caps.default_colours = tty.caps.colours && (RawCapability("op") != nullptr || RawCapability("oc") != nullptr) &&
                               tigetflag("initp") <= 0;
    LoadCapabilities(utf8);
    tty.open = true;
    // The program sends every string itself, without padding: the alternate
    // screen before its own sequences.
    tty.out += tty.enter;
    tty.out += tty.start;  // sent with the first screen
    tty.shown.redraw = true;
    return true;
}

void TerminalClose() {
    if (!tty.open) return;
    sigset_t before;
    BlockEndingSignals(before);
    owned = 0;
    RestoreTerminal({});
    tty.open = false;
    RestoreSignals();
    CloseKeyLog();
    if (tty.restore_fd >= 0) close(tty.restore_fd);
    tty.restore_fd = -1;
    // A signal sent during the way out ends the program now, as it does by default.
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

Backend& TerminalBackend() { return backend; }

bool TerminalGone() { return InputGone(); }
