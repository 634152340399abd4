// The terminal backend: shows the screen model with ncursesw (sending only
// the cells that changed), reads raw input bytes and decodes them into PC
// keys, and gives the terminal back as it was on every way out.
#include "platform/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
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
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/keydecode.h"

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
    termios saved_termios{};
    std::array<CELL, SCREEN_COLS * SCREEN_ROWS> shown{};
    std::array<short, 17 * 17> pairs{};  // colour pair of (fg + 1, bg + 1); 0 = not made yet
    short next_pair = 1;
    std::vector<uint8_t> input;  // read, not yet decoded
    KEY_DECODER decoder;
    std::string log_line;  // the key log's record of the bytes of the key in progress
    size_t log_bytes = 0;
    int key_log = -1;
    // Built once at start-up, read by the signal handler too: what undoes our
    // start-up sequences, what clears the screen in the terminal's default
    // colours, and what endwin would send on leaving.
    std::string undo;
    std::string wipe;
    std::string leave;
};

TERMINAL tty;

int signal_pipe[2] = {-1, -1};
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t cursor_shape_set = 0;

// Write all of text to the terminal, retrying short writes.
void WriteAll(std::string_view text) {
    while (!text.empty()) {
        ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<size_t>(n));
    }
}

// A terminfo string capability, or empty when the terminal has none.
std::string Capability(const char* name) {
    char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
    return value;
}

void OnResize(int) {
    resized = 1;
    int saved = errno;
    if (signal_pipe[1] >= 0) (void)!write(signal_pipe[1], "w", 1);
    errno = saved;
}

// The terminal's own cursor style again.
const char* CursorReset() { return tty.linux_console ? "\x1b[?0c" : "\x1b[0 q"; }

// Terminate and fatal signals: restore the terminal, then die by the signal.
void OnFatal(int sig) {
    if (tty.open) {
        if (cursor_shape_set) (void)!write(STDOUT_FILENO, CursorReset(), std::strlen(CursorReset()));
        (void)!write(STDOUT_FILENO, tty.undo.data(), tty.undo.size());
        (void)!write(STDOUT_FILENO, tty.wipe.data(), tty.wipe.size());
        (void)!write(STDOUT_FILENO, tty.leave.data(), tty.leave.size());
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &tty.saved_termios);
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

void InstallSignals() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = OnResize;
    action.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &action, nullptr);
    action.sa_handler = OnFatal;
    action.sa_flags = SA_RESETHAND;
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        sigaction(sig, &action, nullptr);
    }
}

void RestoreSignals() {
    for (int sig : {SIGWINCH, SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        signal(sig, SIG_DFL);
    }
}

// The sequences sent after start-up, and the ones that undo them, in
// mirror order. The Linux console gets its own; every other terminal the
// xterm-compatible ones, which terminals without them ignore.
void SendStartSequences() {
    std::string start;
    if (tty.linux_console) {
        start += "\x1b[10;200]";  // bell pitch 200 Hz
        start += "\x1b[11;70]";   // bell duration 70 ms
        tty.undo = "\x1b[10]\x1b[11]";
    } else {
        start += "\x1b[?1036s";   // save metaSendsEscape
        start += "\x1b[?1036h";   // Alt sends an ESC prefix instead of an 8-bit character
        start += "\x1b[>4;2m";    // modifyOtherKeys 2: Ctrl-M apart from Enter
        start += "\x1b[>1u";      // kitty keyboard protocol: disambiguate
        tty.undo = "\x1b[<u";        // pop the kitty flags
        tty.undo += "\x1b[>4m";      // modifyOtherKeys off
        tty.undo += "\x1b[?1036r";   // restore metaSendsEscape
    }
    WriteAll(start);
    // Nothing of the calculator may stay where there is no alternate screen
    // (GNU screen with altscreen off): clear in the default colours.
    tty.wipe = Capability("op") + Capability("sgr0") + Capability("clear");
    // What endwin would do, for a process that dies by a signal.
    tty.leave = Capability("sgr0") + Capability("cnorm") + Capability("rmcup");
}

void SendRestoreSequences() {
    if (cursor_shape_set) WriteAll(CursorReset());
    WriteAll(tty.undo);
}

short ColourOf(int8_t colour, bool foreground, attr_t& attrs) {
    if (colour < 0) return tty.default_colours ? -1 : (foreground ? COLOR_WHITE : COLOR_BLACK);
    short ansi = PC_TO_ANSI[colour & 7];
    if (colour < 8) return ansi;
    if (COLORS >= 16) return static_cast<short>(ansi + 8);
    if (foreground) attrs |= A_BOLD;  // bright text on an 8-colour terminal
    return ansi;
}

// The colour pair for a cell's colours, made on first use.
short PairFor(const CELL& cell, attr_t& attrs) {
    attrs = A_NORMAL;
    if (!tty.colours) return 0;
    if (cell.fg < 0 && cell.bg < 0 && tty.default_colours) return 0;
    short& pair = tty.pairs[(cell.fg + 1) * 17 + (cell.bg + 1)];
    short fg = ColourOf(cell.fg, true, attrs);
    short bg = ColourOf(cell.bg, false, attrs);
    if (pair == 0 && tty.next_pair < COLOR_PAIRS) {
        pair = tty.next_pair++;
        init_pair(pair, fg, bg);
    }
    return pair;
}

void DrawCell(int x, int y, const CELL& cell) {
    attr_t attrs = A_NORMAL;
    short pair = PairFor(cell, attrs);
    if (tty.utf8) {
        wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), L'\0'};
        cchar_t glyph;
        setcchar(&glyph, text, attrs, pair, nullptr);
        mvadd_wch(y - 1, x - 1, &glyph);
    } else {
        mvaddch(y - 1, x - 1, static_cast<chtype>(static_cast<unsigned char>(Cp437ToAscii(cell.ch))) | attrs |
                                  COLOR_PAIR(pair));
    }
}

void ApplyResize() {
    resized = 0;
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        resizeterm(size.ws_row, size.ws_col);
    }
    clear();
    tty.force_redraw = true;
}

void ShowTooSmall() {
    erase();
    mvaddnstr(0, 0, TOO_SMALL_NOTICE, COLS);
    refresh();
}

// The window row that shows model row y.
int WindowRow(int y) {
    if (!tty.short_window || y < LEFT_OUT_ROW) return y;
    return SHORT_ROWS;
}

void PresentScreen() {
    if (resized) ApplyResize();
    tty.too_small = LINES < SHORT_ROWS || COLS < SCREEN_COLS;
    tty.short_window = LINES == SHORT_ROWS;
    if (tty.too_small) {
        ShowTooSmall();
        tty.force_redraw = true;
        return;
    }
    const TEXT_SCREEN& model = Screen();
    for (int y = 1; y <= SCREEN_ROWS; ++y) {
        if (tty.short_window && y == LEFT_OUT_ROW) continue;
        for (int x = 1; x <= SCREEN_COLS; ++x) {
            const CELL& cell = model.cells[(y - 1) * SCREEN_COLS + (x - 1)];
            CELL& shown = tty.shown[(y - 1) * SCREEN_COLS + (x - 1)];
            if (!tty.force_redraw && cell == shown) continue;
            DrawCell(x, WindowRow(y), cell);
            shown = cell;
        }
    }
    tty.force_redraw = false;
    int cursor_y = model.y > SCREEN_ROWS ? SCREEN_ROWS : model.y;
    move(WindowRow(cursor_y) - 1, model.x - 1);
    refresh();
}

// Monotonic milliseconds from an arbitrary start.
int64_t MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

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
        std::snprintf(key, sizeof key, " -> key ch=%u scan=%u shift=%u make=%u\n", decoded.key.ch, decoded.key.scan,
                      decoded.key.shift, decoded.key.make);
        line += key;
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
    if (n > 0) tty.input.insert(tty.input.end(), chunk.begin(), chunk.begin() + n);
    return n > 0;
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
bool NextKey(PC_KEY& key, int wait_ms) {
    bool expired = false;
    for (;;) {
        DECODED decoded = DecodeKey(tty.decoder, tty.input, expired, tty.profile);
        expired = false;
        LogKey(std::span<const uint8_t>(tty.input.data(), static_cast<size_t>(decoded.consumed)), decoded);
        tty.input.erase(tty.input.begin(), tty.input.begin() + decoded.consumed);
        if (decoded.status == DECODE_KEY) {
            key = decoded.key;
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
    PC_KEY WaitKey() override {
        for (;;) {
            PresentScreen();
            PC_KEY key{};
            NextKey(key, -1);
            // While the window is too small nothing can be seen: only Alt-F10 passes.
            if (!tty.too_small || (key.ch == 0 && key.scan == 113)) return key;
        }
    }
    bool PollKey(PC_KEY& key) override {
        ReadInput(0);
        return NextKey(key, 0);
    }
    void Present() override { PresentScreen(); }
    void SetCursorShape(int first_line, int) override {
        PresentScreen();
        bool underline = first_line >= 13;
        if (tty.linux_console) WriteAll(underline ? "\x1b[?2c" : "\x1b[?6c");
        else WriteAll(underline ? "\x1b[4 q" : "\x1b[2 q");
        cursor_shape_set = 1;
    }
    void Sound(int) override {
        PresentScreen();
        beep();
    }
    void Delay(int ms) override {
        PresentScreen();
        timespec wait{ms / 1000, (ms % 1000) * 1000000L};
        while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
        }
    }
    void NoSound() override {}
    int64_t NowMs() override { return MonotonicMs(); }
};

TerminalBackendImpl backend;

bool LocaleIsUtf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

void OpenKeyLog() {
    const char* path = std::getenv("TERVAN_KEYLOG");
    if (path == nullptr || *path == '\0') return;
    tty.key_log = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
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
        error = std::string("unknown terminal type \"") + name + "\"";
        return false;
    }
    bool addressable = !Capability("cup").empty();
    del_curterm(cur_term);
    if (!addressable) {
        error = std::string("terminal type \"") + name + "\" cannot move the cursor";
        return false;
    }
    return true;
}

}  // namespace

bool TerminalOpen(std::string& error) {
    std::setlocale(LC_ALL, "");
    if (!CheckTerminal(error)) return false;
    if (pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = "cannot create a pipe";
        return false;
    }
    tcgetattr(STDIN_FILENO, &tty.saved_termios);
    const char* name = std::getenv("TERM");
    tty.utf8 = LocaleIsUtf8();
    tty.linux_console = std::strncmp(name, "linux", 5) == 0;
    tty.profile = DECODER_PROFILE{tty.utf8, static_cast<int16_t>(FamilyOfTerm(name))};
    InstallSignals();  // before curses, so that it keeps our SIGWINCH handler
    if (newterm(nullptr, stdout, stdin) == nullptr) {
        RestoreSignals();
        error = "cannot initialise the terminal";
        return false;
    }
    raw();
    noecho();
    nonl();
    typeahead(-1);
    if (has_colors() && start_color() != ERR) {
        tty.colours = true;
        tty.default_colours = use_default_colors() != ERR;
    }
    tty.open = true;
    refresh();  // enters the alternate screen before our own sequences
    SendStartSequences();
    OpenKeyLog();
    tty.force_redraw = true;
    return true;
}

void TerminalClose() {
    if (!tty.open) return;
    SendRestoreSequences();
    WriteAll(tty.wipe);
    endwin();
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &tty.saved_termios);
    tty.open = false;
    RestoreSignals();
    if (tty.key_log >= 0) close(tty.key_log);
    tty.key_log = -1;
}

Backend& TerminalBackend() { return backend; }
