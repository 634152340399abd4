// The terminal backend: sets the terminal up with ncursesw and shows the
// screen model through its terminfo strings (the changed parts of the rows
// that changed, one write per update, held back while keys wait), reads raw
// input bytes and decodes them into PC keys, and gives the terminal back as
// it was on every way out.
#include "term/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "term/cp437.h"
#include "term/keydecode.h"
#include "term/vtkeymap.h"

// Curses last: its macros (OK, ERR, lines, timeout...) must not reach our headers.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

namespace {

constexpr const char* TOO_SMALL_NOTICE = "Tervan needs a window of at least 80 x 24; please enlarge it.";

// Row 24 of the screen model stays blank on every screen, so a window of 24
// rows leaves it out and shows row 25 (messages, prompts) on its last row.
constexpr int SHORT_ROWS = SCREEN_ROWS - 1;
constexpr int LEFT_OUT_ROW = SCREEN_ROWS - 1;

// PC colour numbers to the terminal's ANSI colour numbers.
constexpr std::array<short, 8> PC_TO_ANSI = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                             COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// How the terminal draws the next characters: colour numbers of the
// terminal (-1 its default) and bold for bright text on 8 colours.
struct PEN {
    short fg = -1;
    short bg = -1;
    bool bold = false;
    bool operator==(const PEN&) const = default;
};

// The terminfo strings and flags the screen output uses.
struct CAPABILITIES {
    std::string cup;
    std::string setaf;
    std::string setab;
    std::string sgr0;
    std::string bold;
    std::string op;
    std::string el;
    std::string clear;
    std::string bel;
    bool bce = false;        // erasing fills with the current background
    bool last_cell = true;   // the bottom right cell can be written without scrolling
    bool short_moves = false;  // carriage return and line feed move the cursor plainly
};

struct TERMINAL {
    bool open = false;
    bool utf8 = false;
    bool colours = false;
    bool default_colours = false;
    bool linux_console = false;
    bool too_small = false;
    bool short_window = false;  // 24 rows: model row 24 left out
    bool force_redraw = true;
    DECODER_PROFILE profile{};
    std::array<FKEY_STRING, MAX_FKEY_STRINGS> fkeys{};  // profile.fkeys
    termios saved_termios{};
    termios raw_termios{};  // ours, set again after a suspension
    CAPABILITIES caps;
    std::array<CELL, SCREEN_COLS * SCREEN_ROWS> shown{};
    // The output of the update being built, sent in one write.
    std::string out;
    PEN pen;                 // the terminal's pen, when pen_known
    bool pen_known = false;
    int cursor_x = 0;        // the terminal's cursor in the window, 1-based; 0 = not known
    int cursor_y = 0;
    int shown_x = 1;         // where the last update left the cursor, in the model
    int shown_y = 1;
    std::string cursor_shape;  // a cursor style to send with the next update
    int64_t shown_ms = 0;      // when the last update was sent
    int64_t dry_us = -1;       // when a read last emptied the terminal's input; -1 = not since
    std::vector<uint8_t> input;  // read, not yet decoded
    KEY_DECODER decoder;
    std::string log_line;  // the key log's record of the bytes of the key in progress
    size_t log_bytes = 0;
    int key_log = -1;
    // Built once at start-up, read by the signal handlers too: what curses
    // sends on entering, our own start-up sequences and what undoes them,
    // what clears the screen in the terminal's default colours, and what
    // curses sends on leaving.
    std::string enter;
    std::string start;
    std::string undo;
    std::string wipe;
    std::string leave;
};

TERMINAL tty;

int signal_pipe[2] = {-1, -1};
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t taken = 0;  // the terminal is in our modes
enum CURSOR_STYLE : int { STYLE_TERMINAL, STYLE_UNDERLINE, STYLE_BLOCK };
volatile sig_atomic_t cursor_style = STYLE_TERMINAL;

// How long the way out may try to write to a terminal that does not read.
constexpr int64_t RESTORE_WRITE_MS = 100;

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

int64_t MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Write all of text to the terminal, retrying short writes.
void WriteAll(std::string_view text) {
    while (!text.empty()) {
        ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<size_t>(n));
    }
}

// Write text to the non-blocking terminal until deadline_ms. When the
// terminal does not read, the screen output still queued is thrown away
// once, to make room for text. Safe in a signal handler.
void WriteBefore(std::string_view text, int64_t deadline_ms) {
    bool flushed = false;
    while (!text.empty()) {
        ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
        if (n > 0) {
            text.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || errno != EAGAIN) return;
        if (!flushed) {
            tcflush(STDOUT_FILENO, TCOFLUSH);
            flushed = true;
            continue;
        }
        int64_t left = deadline_ms - MonotonicMs();
        if (left <= 0) return;
        pollfd out{STDOUT_FILENO, POLLOUT, 0};
        poll(&out, 1, static_cast<int>(left));
    }
}

// Write the texts without ever blocking, all within RESTORE_WRITE_MS.
void WriteWithDeadline(std::initializer_list<std::string_view> texts) {
    int64_t deadline = MonotonicMs() + RESTORE_WRITE_MS;
    int flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (flags >= 0) fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
    for (std::string_view text : texts) WriteBefore(text, deadline);
    if (flags >= 0) fcntl(STDOUT_FILENO, F_SETFL, flags);
}

// A terminfo string capability, or empty when the terminal has none.
std::string Capability(const char* name) {
    char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
    return value;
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
// way out, suspension included. Never blocks; safe in a signal handler.
// False when the terminal was not ours.
bool RestoreTerminal() {
    if (!taken) return false;
    taken = 0;
    WriteWithDeadline({cursor_style != STYLE_TERMINAL ? CursorSequence(STYLE_TERMINAL) : std::string_view(),
                       tty.undo, tty.wipe, tty.leave});
    tcsetattr(STDIN_FILENO, TCSANOW, &tty.saved_termios);
    tcflush(STDIN_FILENO, TCIFLUSH);  // keys typed meanwhile are ours, not the shell's
    return true;
}

// Take the terminal again after a suspension: its mirror image. The screen
// is redrawn from the model by the main loop, as after a resize.
void ResumeTerminal() {
    tcsetattr(STDIN_FILENO, TCSANOW, &tty.raw_termios);
    taken = 1;
    WriteWithDeadline({tty.enter, tty.start,
                       cursor_style != STYLE_TERMINAL ? CursorSequence(cursor_style) : std::string_view()});
}

void WakeMainLoop() {
    if (signal_pipe[1] >= 0) (void)!write(signal_pipe[1], "w", 1);
}

void OnResize(int, siginfo_t*, void*) {
    int saved = errno;
    resized = 1;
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
    RestoreTerminal();
    if (IsFault(sig) && info != nullptr && info->si_code > 0) {
        sigaction(sig, &saved_actions[sig], nullptr);
        return;
    }
    signal(sig, SIG_DFL);
    Unblock(sig);
    raise(sig);
}

// Suspension from outside (the terminal's own Ctrl-Z is an ordinary key in
// raw mode): give the terminal back, stop, and take it again on SIGCONT.
void OnSuspend(int sig, siginfo_t*, void*) {
    int saved = errno;
    bool was_taken = RestoreTerminal();
    struct sigaction ours {};
    sigaction(sig, nullptr, &ours);
    signal(sig, SIG_DFL);
    Unblock(sig);
    raise(sig);  // stops here until continued
    sigaction(sig, &ours, nullptr);
    if (was_taken) ResumeTerminal();
    resized = 1;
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

void InstallSignals() {
    Handle(SIGWINCH, OnResize, SA_RESTART);
    Handle(SIGCONT, OnResize, SA_RESTART);  // a stop from outside: redraw what the shell may have drawn over
    Handle(SIGTSTP, OnSuspend, SA_RESTART);
    for (int sig : ENDING_SIGNALS) Handle(sig, OnEndingSignal, 0);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Handle(sig, OnEndingSignal, 0);
}

void RestoreSignals() {
    for (int sig = 1; sig < NSIG; ++sig) {
        if (handled[sig]) sigaction(sig, &saved_actions[sig], nullptr);
        handled[sig] = false;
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
    // Curses sets a scroll region as high as it is told the window is, which
    // may be less than the window (SizeCurses): leaving, the whole window scrolls.
    if (!Capability("csr").empty()) tty.undo += "\x1b[r";
    // What curses sends on entering.
    tty.enter = Capability("smcup");
    // Nothing of the calculator may stay where there is no alternate screen
    // (GNU screen with altscreen off): clear in the default colours.
    tty.wipe = Capability("op") + Capability("sgr0") + Capability("clear");
    // What curses sends on leaving (reset the attributes, show the cursor,
    // leave the alternate screen).
    tty.leave = Capability("sgr0") + Capability("cnorm") + Capability("rmcup");
}

// Monotonic microseconds from an arbitrary start.
int64_t MonotonicUs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

void LoadCapabilities() {
    CAPABILITIES& caps = tty.caps;
    caps.cup = Capability("cup");
    caps.setaf = Capability("setaf");
    caps.setab = Capability("setab");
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
}

// The colour of the terminal for a PC colour; bright text on an 8-colour
// terminal is bold.
short ColourOf(int8_t colour, bool foreground, bool& bold) {
    if (colour < 0) return tty.default_colours ? -1 : (foreground ? COLOR_WHITE : COLOR_BLACK);
    short ansi = PC_TO_ANSI[colour & 7];
    if (colour < 8) return ansi;
    if (COLORS >= 16) return static_cast<short>(ansi + 8);
    if (foreground) bold = true;
    return ansi;
}

PEN PenFor(const CELL& cell) {
    PEN pen;
    if (!tty.colours) return pen;
    pen.fg = ColourOf(cell.fg, true, pen.bold);
    pen.bg = ColourOf(cell.bg, false, pen.bold);
    return pen;
}

int AppendOutput(int c) {
    tty.out += static_cast<char>(c);
    return c;
}

// Append a terminfo string to the update, its padding taken care of.
void Put(const std::string& capability) {
    if (!capability.empty()) tputs(capability.c_str(), 1, AppendOutput);
}

void Put(const char* expanded) {
    if (expanded != nullptr) tputs(expanded, 1, AppendOutput);
}

void SetPen(const PEN& pen) {
    if (tty.pen_known && pen == tty.pen) return;
    bool to_default = (pen.fg < 0 && tty.pen.fg >= 0) || (pen.bg < 0 && tty.pen.bg >= 0);
    if (!tty.pen_known || (tty.pen.bold && !pen.bold) || (to_default && tty.caps.op.empty())) {
        Put(tty.caps.sgr0);
        tty.pen = PEN{};
    } else if (to_default) {
        Put(tty.caps.op);
        tty.pen.fg = -1;
        tty.pen.bg = -1;
    }
    if (pen.bold && !tty.pen.bold) Put(tty.caps.bold);
    if (pen.fg != tty.pen.fg) Put(tiparm(tty.caps.setaf.c_str(), pen.fg));
    if (pen.bg != tty.pen.bg) Put(tiparm(tty.caps.setab.c_str(), pen.bg));
    tty.pen = pen;
    tty.pen_known = true;
}

// Move the cursor, by a carriage return (and a line feed) where that will do.
void MoveTo(int x, int y) {
    if (tty.cursor_x == x && tty.cursor_y == y) return;
    if (x == 1 && tty.caps.short_moves && tty.cursor_y > 0 && (y == tty.cursor_y || y == tty.cursor_y + 1)) {
        tty.out += y == tty.cursor_y ? "\r" : "\r\n";
    } else {
        Put(tiparm(tty.caps.cup.c_str(), y - 1, x - 1));
    }
    tty.cursor_x = x;
    tty.cursor_y = y;
}

void AppendUtf8(char32_t u) {
    if (u < 0x80) {
        tty.out += static_cast<char>(u);
    } else if (u < 0x800) {
        tty.out += static_cast<char>(0xC0 | (u >> 6));
        tty.out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        tty.out += static_cast<char>(0xE0 | (u >> 12));
        tty.out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        tty.out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// Draw a cell at column x of window row y.
void DrawCell(int x, int y, const CELL& cell) {
    if (x == SCREEN_COLS && y == LINES && !tty.caps.last_cell) return;  // it would scroll
    SetPen(PenFor(cell));
    MoveTo(x, y);
    if (tty.utf8) AppendUtf8(Cp437ToUnicode(cell.ch));
    else tty.out += Cp437ToAscii(cell.ch);
    if (x < SCREEN_COLS) {
        tty.cursor_x = x + 1;
    } else if (tty.caps.last_cell) {
        tty.cursor_x = 0;  // waiting to wrap: only a carriage return is sure
    } else {
        tty.cursor_x = 1;  // wrapped
        tty.cursor_y = y + 1;
    }
}

// A blank shows the same in any text colour: the screen is compared, and
// kept as shown, with every blank in the default one.
CELL AsShown(const CELL& cell) { return cell.ch == ' ' ? CELL{' ', DEFAULT_COLOUR, cell.bg} : cell; }

using ROW = std::array<CELL, SCREEN_COLS>;

// Where the row ends in blanks of one background that erasing to the end
// of the row can draw: the column of the first of them, or 0.
int ErasableTail(const ROW& row, int last) {
    const CELL& end = row[SCREEN_COLS - 1];
    if (tty.caps.el.empty() || end.ch != ' ') return 0;
    if (PenFor(end).bg >= 0 && !tty.caps.bce) return 0;
    int x = SCREEN_COLS;
    while (x > 1 && row[x - 2] == end) --x;
    if (x > last || SCREEN_COLS - x < static_cast<int>(tty.caps.el.size())) return 0;
    return x;
}

// The window row that shows model row y.
int WindowRow(int y) {
    if (!tty.short_window || y < LEFT_OUT_ROW) return y;
    return SHORT_ROWS;
}

// Bring the window row of model row y up to date. Unchanged stretches are
// skipped when moving the cursor over them is shorter than redrawing them.
void DrawRow(int y) {
    constexpr int SKIP_AT_LEAST = 8;  // about the length of a cursor movement
    const CELL* model = &Screen().cells[(y - 1) * SCREEN_COLS];
    ROW want;
    std::transform(model, model + SCREEN_COLS, want.begin(), AsShown);
    CELL* have = &tty.shown[(y - 1) * SCREEN_COLS];
    if (std::equal(want.begin(), want.end(), have)) return;
    int first = 1;
    while (want[first - 1] == have[first - 1]) ++first;
    int last = SCREEN_COLS;
    while (want[last - 1] == have[last - 1]) --last;
    int tail = ErasableTail(want, last);
    int end = tail > 0 ? tail - 1 : last;
    int window_y = WindowRow(y);
    for (int x = first; x <= end; ++x) {
        int same = 0;
        while (x + same <= end && want[x + same - 1] == have[x + same - 1]) ++same;
        if (same >= SKIP_AT_LEAST || x + same > end) {
            x += same - 1;
            continue;
        }
        DrawCell(x, window_y, model[x - 1]);
    }
    if (tail > 0) {
        SetPen(PenFor(model[tail - 1]));
        MoveTo(tail, window_y);
        Put(tty.caps.el);
    }
    std::copy(want.begin(), want.end(), have);
}

// Clear the terminal to blanks of the given background and forget what it
// showed; where the terminal cannot clear to that background, the next
// update draws every cell.
void ClearTerminal(int8_t bg) {
    CELL blank{' ', DEFAULT_COLOUR, bg};
    SetPen(PenFor(blank));
    Put(tty.caps.clear);
    tty.cursor_x = 1;
    tty.cursor_y = 1;
    bool filled = tty.pen.bg < 0 || tty.caps.bce;
    tty.shown.fill(filled ? blank : CELL{0, -2, -2});
}

// Where most of the screen turns into blanks of one background, clear it
// to that background first and draw only the rest.
void ClearIfShorter() {
    constexpr int CLEAR_AT_LEAST = SCREEN_COLS * SCREEN_ROWS / 4;
    std::array<int, 17> blanks{};  // changed cells that become blanks, by background + 1
    const TEXT_SCREEN& model = Screen();
    for (size_t i = 0; i < model.cells.size(); ++i) {
        CELL want = AsShown(model.cells[i]);
        if (want.ch == ' ' && !(want == tty.shown[i])) ++blanks[want.bg + 1];
    }
    auto most = std::max_element(blanks.begin(), blanks.end());
    if (*most < CLEAR_AT_LEAST || tty.caps.clear.empty()) return;
    int8_t bg = static_cast<int8_t>(most - blanks.begin() - 1);
    if (PenFor(CELL{' ', DEFAULT_COLOUR, bg}).bg >= 0 && !tty.caps.bce) return;
    ClearTerminal(bg);
}

// Send the output built so far, in one write.
void Flush() {
    if (!tty.out.empty()) WriteAll(tty.out);
    tty.out.clear();
}

// Curses keeps a few cells for each cell of the size it is told: it is told
// the window's size, but no more than the screen's, so that a huge window
// costs no memory. Beyond 80x25 the window stays blank (a clear clears all of it).
bool BoundedWindowSize(int& rows, int& cols) {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return false;
    rows = std::min<int>(size.ws_row, SCREEN_ROWS);
    cols = std::min<int>(size.ws_col, SCREEN_COLS);
    return true;
}

void SizeCurses() {
    int rows = 0;
    int cols = 0;
    if (BoundedWindowSize(rows, cols)) resizeterm(rows, cols);
}

// newterm takes the size from LINES and COLUMNS before the window's own:
// give it the bounded size for that call, then the environment back as it was.
SCREEN* NewTermOfBoundedSize() {
    int rows = 0;
    int cols = 0;
    if (!BoundedWindowSize(rows, cols)) return newterm(nullptr, stdout, stdin);
    const char* names[] = {"LINES", "COLUMNS"};
    const int values[] = {rows, cols};
    std::array<std::string, 2> saved;
    std::array<bool, 2> had{};
    for (int i = 0; i < 2; ++i) {
        const char* value = std::getenv(names[i]);
        had[i] = value != nullptr;
        if (had[i]) saved[i] = value;
        setenv(names[i], std::to_string(values[i]).c_str(), 1);
    }
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    for (int i = 0; i < 2; ++i) {
        if (had[i]) setenv(names[i], saved[i].c_str(), 1);
        else unsetenv(names[i]);
    }
    return screen;
}

void ApplyResize() {
    resized = 0;
    SizeCurses();
    tty.force_redraw = true;
}

// The notice, broken between words into lines that stop short of the
// window's last column, as many as it has rows; a word too long for a line
// is broken where the line ends.
void ShowTooSmall() {
    tty.pen_known = false;
    ClearTerminal(DEFAULT_COLOUR);
    std::string_view text = TOO_SMALL_NOTICE;
    const size_t width = static_cast<size_t>(std::max(COLS - 1, 1));
    for (int y = 1; y <= LINES && !text.empty(); ++y) {
        size_t take = text.size() <= width ? text.size() : text.rfind(' ', width);
        if (take == std::string_view::npos || take == 0) take = width;
        MoveTo(1, y);
        tty.out += text.substr(0, take);
        tty.cursor_x = 0;
        text.remove_prefix(take);
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    }
    Flush();
}

// Where the update leaves the cursor: where the program put it, or where
// the last update left it (for a bell that sounds before the program has
// put the cursor back).
enum CURSOR_AT : int16_t { CURSOR_AT_MODEL, CURSOR_KEPT };

// Show the screen model, in one write with whatever output waits.
void PresentScreen(CURSOR_AT cursor_at = CURSOR_AT_MODEL) {
    if (resized) ApplyResize();
    tty.too_small = LINES < SHORT_ROWS || COLS < SCREEN_COLS;
    tty.short_window = LINES == SHORT_ROWS;
    if (tty.too_small) {
        ShowTooSmall();
        tty.force_redraw = true;
        return;
    }
    if (tty.force_redraw) {
        tty.pen_known = false;
        ClearTerminal(DEFAULT_COLOUR);
    } else {
        ClearIfShorter();
    }
    tty.force_redraw = false;
    for (int y = 1; y <= SCREEN_ROWS; ++y) {
        if (!tty.short_window || y != LEFT_OUT_ROW) DrawRow(y);
    }
    const TEXT_SCREEN& model = Screen();
    if (cursor_at == CURSOR_AT_MODEL) {
        tty.shown_x = model.x;
        tty.shown_y = model.y > SCREEN_ROWS ? SCREEN_ROWS : model.y;
    }
    MoveTo(tty.shown_x, WindowRow(tty.shown_y));
    tty.out += tty.cursor_shape;
    tty.cursor_shape.clear();
    Flush();
    tty.shown_ms = MonotonicMs();
}

// Whether bytes the terminal has sent are waiting to be read. A read that
// did not fill its buffer a moment ago has emptied the terminal already.
bool TerminalHasInput() {
    constexpr int64_t FRESH_US = 1000;
    if (tty.dry_us >= 0 && MonotonicUs() - tty.dry_us < FRESH_US) return false;
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    return poll(&fd, 1, 0) > 0;
}

// Whether a key is waiting: in bytes read but not yet decoded, or at the terminal.
bool InputWaiting() { return !tty.input.empty() || TerminalHasInput(); }

// Whether an update is due: no key waits, or the screen has been held back
// for long enough.
bool ScreenDueNow(bool keys_waiting) { return ScreenDue(keys_waiting, MonotonicMs(), tty.shown_ms); }


// Note the bytes the decoder took; when they complete a key, a dropped
// sequence or a paste, write them to the key log with what they gave. Only
// the first KEY_LOG_BYTES of them are shown, then how many more there were.
constexpr size_t KEY_LOG_BYTES = 32;

void LogKey(std::span<const uint8_t> bytes, const DECODED& decoded) {
    if (tty.key_log < 0) return;
    char hex[16];
    for (uint8_t b : bytes) {
        if (tty.log_bytes++ >= KEY_LOG_BYTES) continue;
        std::snprintf(hex, sizeof hex, " %02x", b);
        tty.log_line += hex;
    }
    if (decoded.status == DECODE_PARTIAL || decoded.status == DECODE_NONE) return;
    std::string line = "bytes" + tty.log_line;
    if (tty.log_bytes > KEY_LOG_BYTES) line += " +" + std::to_string(tty.log_bytes - KEY_LOG_BYTES);
    if (decoded.status == DECODE_KEY) {
        char key[96];
        std::snprintf(key, sizeof key, " -> key ch=%u scan=%u shift=%u make=%u", decoded.key.ch, decoded.key.scan,
                      decoded.key.shift, decoded.key.make);
        line += key;
        line += " (" + KeyName(decoded.key) + ")\n";
    } else if (decoded.status == DECODE_PASTE) {
        line += " -> paste of " + std::to_string(decoded.paste.size()) + (decoded.paste_cut ? "+ bytes\n" : " bytes\n");
    } else {
        line += " -> dropped\n";
    }
    (void)!write(tty.key_log, line.data(), line.size());
    tty.log_line.clear();
    tty.log_bytes = 0;
}

// Read what the terminal has sent; wait up to timeout_ms (-1: forever).
// False when nothing came in time, or a signal ended the wait.
bool ReadInput(int timeout_ms) {
    std::array<pollfd, 2> fds = {pollfd{STDIN_FILENO, POLLIN, 0}, pollfd{signal_pipe[0], POLLIN, 0}};
    int ready = poll(fds.data(), fds.size(), timeout_ms);
    if (ready <= 0) return false;
    if (fds[1].revents & POLLIN) {
        char drain[64];
        (void)!read(signal_pipe[0], drain, sizeof drain);
    }
    if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) return false;
    std::array<uint8_t, 256> chunk;
    ssize_t n = read(STDIN_FILENO, chunk.data(), chunk.size());
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        // The terminal is gone: nothing more can be typed or shown.
        TerminalClose();
        std::_Exit(1);
    }
    if (n <= 0) return false;
    tty.input.insert(tty.input.end(), chunk.begin(), chunk.begin() + n);
    tty.dry_us = static_cast<size_t>(n) < chunk.size() ? MonotonicUs() : -1;
    return true;
}

// Read input that comes before the monotonic clock reaches deadline; a
// signal does not cut the wait short. False when nothing came in time.
bool ReadInputUntil(int64_t deadline) {
    for (;;) {
        int64_t left = std::max<int64_t>(deadline - MonotonicMs(), 0);
        if (ReadInput(static_cast<int>(left))) return true;
        if (left == 0) return false;
    }
}

// Take the next decoded key from the bytes read so far. A lone ESC waits the
// escape timeout for the rest of its key; wait_ms says how long to wait for
// input otherwise (0 = do not wait, -1 = forever).
bool DecodeNextKey(TYPED_KEY& key, int wait_ms) {
    bool expired = false;
    for (;;) {
        DECODED decoded = DecodeKey(tty.decoder, tty.input, expired, tty.profile);
        expired = false;
        LogKey(std::span<const uint8_t>(tty.input.data(), static_cast<size_t>(decoded.consumed)), decoded);
        tty.input.erase(tty.input.begin(), tty.input.begin() + decoded.consumed);
        if (decoded.status == DECODE_KEY) {
            key = TYPED_KEY{decoded.key, {}};
            return true;
        }
        if (decoded.status == DECODE_PASTE) {  // one key, with its text
            key = TYPED_KEY{PC_KEY{0, SCAN_PASTE, 0, 0}, KeptPaste(decoded.paste)};
            key.paste.cut = key.paste.cut || decoded.paste_cut;
            return true;
        }
        if (decoded.status != DECODE_NONE && decoded.status != DECODE_PARTIAL) continue;
        // Every byte read so far is taken.
        if (DecoderAwaitsTimeout(tty.decoder)) {
            expired = !ReadInputUntil(MonotonicMs() + ESC_TIMEOUT_MS);
        } else if (wait_ms == 0) {
            return false;
        } else if (!ReadInput(wait_ms) && resized) {
            PresentScreen();
        }
    }
}

class TerminalBackendImpl : public Backend {
public:
    TYPED_KEY WaitKey() override {
        if (ScreenDueNow(InputWaiting())) PresentScreen();
        TYPED_KEY key{};
        DecodeNextKey(key, -1);
        return key;
    }
    bool PollKey(TYPED_KEY& key) override {
        ReadInput(0);
        return DecodeNextKey(key, 0);
    }
    bool KeyWaiting() override { return InputWaiting(); }
    // A resize not drawn yet is drawn first, which settles the size.
    bool TooSmall() override {
        if (resized) PresentScreen();
        return tty.too_small;
    }
    void Present() override { PresentScreen(); }
    void SetCursorShape(int first_line, int) override {
        cursor_style = first_line >= 13 ? STYLE_UNDERLINE : STYLE_BLOCK;
        tty.cursor_shape = CursorSequence(cursor_style);  // sent with the next update
    }
    // The bell goes with the screen as it is, the cursor left where the
    // last update put it; while keys wait, alone.
    void Sound(int, bool keys_waiting) override {
        Put(tty.caps.bel);
        if (ScreenDueNow(keys_waiting)) PresentScreen(CURSOR_KEPT);
        else Flush();
    }
    void Delay(int ms) override {
        timespec wait{ms / 1000, (ms % 1000) * 1000000L};
        while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
        }
    }
    void NoSound() override {}
    int64_t NowMs() override { return MonotonicMs(); }
    bool InputEnded() override { return false; }
};

TerminalBackendImpl backend;

bool LocaleIsUtf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

// Open the key log named by TERVAN_KEYLOG: only a regular file of our own,
// never through a symbolic link, never waiting (a FIFO would block), and
// readable by us alone. False, with the reason, for anything else.
bool OpenKeyLog(std::string& error) {
    const char* path = std::getenv("TERVAN_KEYLOG");
    if (path == nullptr || *path == '\0') return true;
    std::string name = "the key log (TERVAN_KEYLOG) \"" + EscapeControls(path) + "\" ";
    int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) {
        int reason = errno;
        if (reason == ELOOP) error = name + "is a symbolic link";
        else if (reason == ENXIO || reason == EISDIR) error = name + "is not a regular file";
        else error = name + "cannot be opened: " + std::strerror(reason);
        return false;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) error = name + "is not a regular file";
    else if (status.st_uid != geteuid()) error = name + "belongs to another user";
    else if (fchmod(fd, S_IRUSR | S_IWUSR) != 0) error = name + "cannot be made private: " + std::strerror(errno);
    if (!error.empty()) {
        close(fd);
        return false;
    }
    tty.key_log = fd;
    return true;
}

// Check that the terminal can show the screen at all.
bool CheckTerminal(std::string& error) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        error = "standard input and output must be a terminal";
        return false;
    }
    const char* name = std::getenv("TERM");
    if (name == nullptr || *name == '\0' || std::strcmp(name, "dumb") == 0) {
        error = "the terminal type (TERM) is unset or \"dumb\"; a full-screen terminal is needed";
        return false;
    }
    int status = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &status) != 0) {
        error = "unknown terminal type \"" + EscapeControls(name) + "\"";
        return false;
    }
    bool addressable = !Capability("cup").empty();
    del_curterm(cur_term);
    if (!addressable) {
        error = "terminal type \"" + EscapeControls(name) + "\" cannot move the cursor";
        return false;
    }
    return true;
}

// The length of the UTF-8 sequence at the start of text for a printable
// character from U+00A0 up, or 0.
size_t PrintableUtf8Length(std::string_view text) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    size_t length = byte(0) >= 0xF0 ? 4 : byte(0) >= 0xE0 ? 3 : byte(0) >= 0xC2 ? 2 : 0;
    if (length == 0 || length > text.size() || byte(0) > 0xF4) return 0;
    char32_t code = byte(0) & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    constexpr std::array<char32_t, 5> SMALLEST = {0, 0, 0xA0, 0x800, 0x10000};
    bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code >= SMALLEST[length] && code <= 0x10FFFF && !surrogate ? length : 0;
}

}  // namespace

std::string EscapeControls(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        unsigned char c = static_cast<unsigned char>(text.front());
        size_t utf8 = c >= 0x80 ? PrintableUtf8Length(text) : 0;
        if (utf8 > 0) {
            out += text.substr(0, utf8);
            text.remove_prefix(utf8);
            continue;
        }
        text.remove_prefix(1);
        switch (c) {
        case '\x1b': out += "\\e"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        case '\\': out += "\\\\"; continue;
        default: break;
        }
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            continue;
        }
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out += hex;
    }
    return out;
}

bool TerminalOpen(std::string& error) {
    std::setlocale(LC_ALL, "");
    if (!CheckTerminal(error) || !OpenKeyLog(error)) return false;
    if (pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = "cannot create a pipe";
        return false;
    }
    tcgetattr(STDIN_FILENO, &tty.saved_termios);
    const char* name = std::getenv("TERM");
    tty.utf8 = LocaleIsUtf8();
    tty.linux_console = std::strncmp(name, "linux", 5) == 0;
    tty.profile = DECODER_PROFILE{tty.utf8, static_cast<int16_t>(FamilyOfTerm(name))};
    // On a virtual console the keymap in force says what the function keys send.
    int fkey_count = ReadConsoleFKeys(STDIN_FILENO, tty.fkeys);
    tty.profile.fkeys = std::span<const FKEY_STRING>(tty.fkeys.data(), static_cast<size_t>(fkey_count));
    // Before curses: it keeps our SIGWINCH handler, and with our SIGTSTP
    // handler in place it installs none of its own.
    InstallSignals();
    if (NewTermOfBoundedSize() == nullptr) {
        RestoreSignals();
        error = "cannot initialise the terminal";
        return false;
    }
    // Signals wait while the way out is being made ready: the restore
    // sequences, then our modes and their copy for after a suspension.
    sigset_t all{}, before{};
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    BuildSequences();
    raw();
    noecho();
    nonl();
    tcgetattr(STDIN_FILENO, &tty.raw_termios);
    taken = 1;  // every way out restores from here on
    sigprocmask(SIG_SETMASK, &before, nullptr);
    typeahead(-1);
    if (has_colors() && start_color() != ERR) {
        tty.colours = true;
        tty.default_colours = use_default_colors() != ERR;
    }
    LoadCapabilities();
    tty.open = true;
    refresh();  // enters the alternate screen before our own sequences
    tty.out += tty.start;  // sent with the first screen
    tty.force_redraw = true;
    return true;
}

void TerminalClose() {
    if (!tty.open) return;
    RestoreTerminal();
    tty.open = false;
    RestoreSignals();
    if (tty.key_log >= 0) close(tty.key_log);
    tty.key_log = -1;
}

Backend& TerminalBackend() { return backend; }
