// Whole-program fuzzing on the headless backend: the key choice, the run loop
// with its checks, replay, minimisation and printing of key scripts.
#include "fuzzdriver.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "harness.h"
#include "invariants.h"
#include "platform/backend.h"
#include "platform/bios.h"
#include "platform/console.h"
#include "screen/refresh.h"
#include "tervan.h"

uint32_t SEEDED_CHOOSER::Below(uint32_t n) {
    // splitmix64: small, fast and the same on every machine.
    state_ += 0x9E3779B97F4A7C15ULL;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return static_cast<uint32_t>(z % n);
}

uint32_t BYTES_CHOOSER::Below(uint32_t n) {
    size_t width = n > 256 ? 2 : 1;
    if (used_ + width > bytes_.size()) throw OUT_OF_CHOICES{};
    uint32_t value = bytes_[used_];
    if (width == 2) value = value << 8 | bytes_[used_ + 1];
    used_ += width;
    return value % n;
}

namespace {

// ---- Key choice -----------------------------------------------------------

struct WEIGHTED_KEY {
    int weight;
    PC_KEY key;
};

PC_KEY CtrlM() { return PC_KEY{13, 0, SHIFT_CTRL, MAKE_M}; }

template <size_t N>
PC_KEY PickKey(CHOOSER& chooser, const std::array<WEIGHTED_KEY, N>& table) {
    int total = 0;
    for (const WEIGHTED_KEY& entry : table) total += entry.weight;
    int pick = static_cast<int>(chooser.Below(static_cast<uint32_t>(total)));
    for (const WEIGHTED_KEY& entry : table) {
        if (pick < entry.weight) return entry.key;
        pick -= entry.weight;
    }
    return table.back().key;
}

char DigitChar(uint32_t value) {
    return static_cast<char>(value < 10 ? '0' + value : 'A' + value - 10);
}

// A digit of the current line's base, now and then in lower case.
PC_KEY ValidDigit(CHOOSER& chooser, const CALC_STATE& state) {
    int base = state.base[state.line] >= 2 && state.base[state.line] <= 36 ? state.base[state.line] : 10;
    char c = DigitChar(chooser.Below(static_cast<uint32_t>(base)));
    if (c >= 'A' && chooser.Below(4) == 0) c = static_cast<char>(c - 'A' + 'a');
    return Key(c);
}

// Any digit or letter, most of them outside small bases.
PC_KEY AnyDigit(CHOOSER& chooser, const CALC_STATE&) {
    uint32_t v = chooser.Below(62);
    return Key(v < 36 ? DigitChar(v) : static_cast<char>('a' + v - 36));
}

PC_KEY Editing(CHOOSER& chooser, const CALC_STATE&) {
    static const std::array<WEIGHTED_KEY, 3> keys = {{{4, Key('\b')}, {4, Ext(Del)}, {2, Ext(Ins)}}};
    return PickKey(chooser, keys);
}

PC_KEY Movement(CHOOSER& chooser, const CALC_STATE&) {
    static const std::array<WEIGHTED_KEY, 8> keys = {{{6, Ext(LtArr)},
                                                      {6, Ext(RtArr)},
                                                      {2, Ext(Home)},
                                                      {2, Ext(End)},
                                                      {3, Ext(UpArr)},
                                                      {3, Ext(DnArr)},
                                                      {1, Key('\t')},
                                                      {2, Key('.')}}};
    return PickKey(chooser, keys);
}

// The base keys without a prompt; ctrl-F7 and alt-F7 step down with Shift.
PC_KEY FixedBase(CHOOSER& chooser, const CALC_STATE&) {
    static const std::array<WEIGHTED_KEY, 12> keys = {{{3, Ext(F2)},
                                                       {3, Ext(F7)},
                                                       {3, Ext(F8)},
                                                       {3, Ext(F10)},
                                                       {1, Ext(sF2)},
                                                       {1, Ext(sF7)},
                                                       {1, Ext(sF8)},
                                                       {1, Ext(sF10)},
                                                       {3, Ext(cF7)},
                                                       {2, Ext(cF7, SHIFT_LEFT)},
                                                       {1, Ext(aF7)},
                                                       {1, Ext(aF7, SHIFT_RIGHT)}}};
    return PickKey(chooser, keys);
}

PC_KEY BasePrompt(CHOOSER& chooser, const CALC_STATE&) {
    static const std::array<WEIGHTED_KEY, 4> keys = {{{3, Ext(F5)}, {1, Ext(sF5)}, {3, Ext(cF5)}, {1, Ext(aF5)}}};
    return PickKey(chooser, keys);
}

PC_KEY Operator(CHOOSER& chooser, const CALC_STATE&) {
    static const std::array<WEIGHTED_KEY, 10> keys = {{{3, Key('+')},
                                                       {3, Key('-')},
                                                       {3, Key('*')},
                                                       {3, Key('/')},
                                                       {2, Key(' ')},
                                                       {1, Key('\x01')},
                                                       {1, Key('\x13')},
                                                       {1, CtrlM()},
                                                       {1, Key('\x04')},
                                                       {1, Key('\x0E')}}};
    return PickKey(chooser, keys);
}

// Power and root, kept rare: their loops are the slow part of the program.
PC_KEY SlowOperator(CHOOSER& chooser, const CALC_STATE&) {
    static const std::array<WEIGHTED_KEY, 4> keys = {
        {{3, Key('^')}, {3, Key('$')}, {1, Key('\x10')}, {1, Key('\x12')}}};
    return PickKey(chooser, keys);
}

PC_KEY Calculate(CHOOSER& chooser, const CALC_STATE&) {
    static const std::array<WEIGHTED_KEY, 3> keys = {{{4, Key('=')}, {3, EnterPress()}, {2, Ext(cF3)}}};
    return PickKey(chooser, keys);
}

PC_KEY CopySignInvert(CHOOSER& chooser, const CALC_STATE&) {
    static const std::array<WEIGHTED_KEY, 4> keys = {{{2, Ext(F3)}, {2, Ext(sF3)}, {3, Ext(F6)}, {3, Ext(alt1)}}};
    return PickKey(chooser, keys);
}

PC_KEY ToggleClear(CHOOSER& chooser, const CALC_STATE&) {
    static const std::array<WEIGHTED_KEY, 5> keys = {
        {{2, Ext(F4)}, {2, Ext(sF4)}, {2, Ext(cF4)}, {3, Ext(F9)}, {1, Ext(sF9)}}};
    return PickKey(chooser, keys);
}

// Keys outside the key map (and, by chance, any other key): bytes the
// dispatch drops, every scan code, and the all-zero key.
PC_KEY StrayKey(CHOOSER& chooser) {
    switch (chooser.Below(4)) {
    case 0: return Key(static_cast<char>(1 + chooser.Below(255)));
    case 1: return Ext(static_cast<int>(chooser.Below(256)));
    case 2: return Key(static_cast<char>(chooser.Below(2) == 0 ? 27 : '!'));
    default: return PC_KEY{0, 0, 0, 0};
    }
}

PC_KEY Stray(CHOOSER& chooser, const CALC_STATE&) { return StrayKey(chooser); }

PC_KEY QuitKey(CHOOSER&, const CALC_STATE&) { return Ext(aF10); }
PC_KEY Help(CHOOSER&, const CALC_STATE&) { return Ext(F1); }
PC_KEY Repeat(CHOOSER&, const CALC_STATE&) { return Ext(sF6); }

struct WEIGHTED_GROUP {
    int weight;  // out of about ten thousand
    PC_KEY (*pick)(CHOOSER&, const CALC_STATE&);
};

// The main loop's keys: typing and moving lead, then the base keys.
constexpr std::array<WEIGHTED_GROUP, 15> MAIN_GROUPS = {{{2400, ValidDigit},
                                                        {500, AnyDigit},
                                                        {1000, Editing},
                                                        {2000, Movement},
                                                        {1000, FixedBase},
                                                        {600, BasePrompt},
                                                        {250, Help},
                                                        {250, Repeat},
                                                        {550, Operator},
                                                        {80, SlowOperator},
                                                        {550, Calculate},
                                                        {450, CopySignInvert},
                                                        {350, ToggleClear},
                                                        {250, Stray},
                                                        {1, QuitKey}}};

PC_KEY PickFromGroups(CHOOSER& chooser, const CALC_STATE& state) {
    int total = 0;
    for (const WEIGHTED_GROUP& group : MAIN_GROUPS) total += group.weight;
    int pick = static_cast<int>(chooser.Below(static_cast<uint32_t>(total)));
    for (const WEIGHTED_GROUP& group : MAIN_GROUPS) {
        if (pick < group.weight) return group.pick(chooser, state);
        pick -= group.weight;
    }
    return Ext(RtArr);
}

// Line input of the base and count prompts: mostly digits, often Enter.
PC_KEY LineInputKey(CHOOSER& chooser) {
    switch (chooser.Below(20)) {
    case 0: case 1: case 2: case 3: case 4: case 5: return EnterPress();
    case 6: return Key('\b');
    case 7: return Ext(LtArr);
    case 8: return Key(static_cast<char>(" +-x"[chooser.Below(4)]));
    case 9: return StrayKey(chooser);
    case 10: case 11: return Key(static_cast<char>('1' + chooser.Below(3)));
    default: return Key(DigitChar(chooser.Below(10)));
    }
}

PC_KEY PagerKey(CHOOSER& chooser, const CALC_STATE& state) {
    switch (chooser.Below(10)) {
    case 0: case 1: case 2: return Key('\x1b');
    case 3: case 4: return Ext(PgDn);
    case 5: case 6: return Ext(PgUp);
    default: return PickFromGroups(chooser, state);
    }
}

bool IsCalculation(const PC_KEY& key) {
    return key.ch == '=' || (key.ch == 13 && key.make != MAKE_M) || (key.ch == 0 && key.scan == cF3);
}

// Whether a calculation key would start a slow power: ctrl-F3 first copies
// the result into the current line. A repeated key repeats the copy, so the
// repeat prompt takes no ctrl-F3 at all while a power is pending.
bool SlowKey(const PC_KEY& key, KEY_CONTEXT context, const CALC_STATE& state) {
    if (!IsCalculation(key)) return false;
    if (key.ch != 0 || state.line == RES) return SlowCalculation(state);
    if (context == AT_REPEAT_KEY && (state.operation == POW || state.operation == ROT)) return true;
    CALC_STATE copied = state;
    copied.integ[state.line] = state.integ[RES];
    copied.fract[state.line] = state.fract[RES];
    return SlowCalculation(copied);
}

}  // namespace

bool SlowCalculation(const CALC_STATE& state) {
    if (state.operation != POW && state.operation != ROT) return false;
    // A base of 2 or more overflows within 31 multiplications; 0 and 1 are
    // fixed points at once, and 0.5 or less becomes the fixed point 0 within
    // 16,500. Between them the loop can run its full length.
    EXTENDED x = state.integ[OP_1] + state.fract[OP_1];
    if (x >= 2 || x <= 0.5_ext || x == 1) return false;
    EXTENDED loops = state.integ[OP_2];
    if (state.operation == ROT) {
        // The root's exponent is the reciprocal of the second operand, when
        // the reciprocal can be formed at all.
        EXTENDED y = state.integ[OP_2] + state.fract[OP_2];
        if (y == 0 || (state.fract[OP_2] > 0 && state.fract[OP_2] < EXTENDED(1) / 2147483647)) return false;
        loops = 1 / y;
    }
    return loops > POWER_LOOP_CAP;
}

PC_KEY ChooseKey(CHOOSER& chooser, KEY_CONTEXT context, const CALC_STATE& state) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        PC_KEY key{};
        switch (context) {
        case AT_BASE_PROMPT:
        case AT_COUNT_PROMPT: key = LineInputKey(chooser); break;
        case AT_PAGER: key = PagerKey(chooser, state); break;
        default: key = PickFromGroups(chooser, state); break;
        }
        // Enter ends a line input and is ignored by the pager: never slow there.
        bool safe_context = context == AT_BASE_PROMPT || context == AT_COUNT_PROMPT || context == AT_PAGER;
        if (safe_context || !SlowKey(key, context, state)) return key;
    }
    return Ext(RtArr);
}

namespace {

// ---- The run loop -----------------------------------------------------------

bool RowStartsWith(int y, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (CellAt(static_cast<int>(i) + 1, y).ch != static_cast<uint8_t>(text[i])) return false;
    }
    return true;
}

bool RowContains(int y, std::string_view text) {
    std::string row;
    for (int x = 1; x <= SCREEN_COLS; ++x) row += static_cast<char>(CellAt(x, y).ch);
    return row.find(text) != std::string::npos;
}

// Inside a handler the message line tells which prompt reads the key; the
// pager covers the whole screen.
KEY_CONTEXT ContextFromScreen() {
    if (RowContains(SCREEN_ROWS, "What key to repeat?")) return AT_REPEAT_KEY;
    if (RowStartsWith(SCREEN_ROWS, "New Base")) return AT_BASE_PROMPT;
    if (RowStartsWith(SCREEN_ROWS, "How many times")) return AT_COUNT_PROMPT;
    return AT_PAGER;
}

// One in this many chances to type a key ahead is taken.
constexpr uint32_t TYPED_AHEAD_ODDS = 4;

// Feeds keys to the program, from a chooser or a script, counting and
// recording them.
class DRIVER final : public Backend {
public:
    CALC_STATE state{};
    FUZZ_RESULT result;
    bool at_main = false;  // the next read is the main loop's
    CHOOSER* chooser = nullptr;
    std::span<const PC_KEY> script;
    size_t script_used = 0;
    bool polls_over = false;  // a poll since the last wait found no key
    FUZZ_OPTIONS options;

    bool WaitKey(TYPED_KEY& typed, int64_t) override {
        ShownRow24();
        if (options.on_wait) options.on_wait();
        KEY_CONTEXT context = at_main ? AT_MAIN : ContextFromScreen();
        at_main = false;
        PC_KEY key = chooser != nullptr ? ChosenKey(context) : ScriptKey();
        polls_over = false;
        ++result.contexts[context];
        Deliver(key);
        typed = TYPED_KEY{key, {}};
        return true;
    }
    // Keys typed while the program was busy go into the type-ahead buffer
    // ahead of its first write; once a poll finds none, no more come until
    // the program waits again, which a replay reproduces from the marks
    // alone. Only keys that change no value are typed ahead, so that no
    // calculation already chosen can become slow.
    bool PollKey(TYPED_KEY& typed) override {
        PC_KEY key{};
        if (chooser != nullptr) {
            if (polls_over || result.keys >= options.max_keys || chooser->Below(TYPED_AHEAD_ODDS) != 0) {
                polls_over = true;
                return false;
            }
            key = ValueKeepingKey(*chooser);
        } else {
            if (script_used + 1 >= script.size() || !(script[script_used] == TYPED_AHEAD)) return false;
            key = script[script_used + 1];
            script_used += 2;
        }
        Record(TYPED_AHEAD);
        Deliver(key);
        typed = TYPED_KEY{key, {}};
        return true;
    }
    bool KeyWaiting() override { return false; }  // a poll decides anew each time
    bool TooSmall() override { return false; }
    void Present() override { ShownRow24(); }
    // Every screen shown, in the pager and the prompts too, leaves row 24
    // blank; a failure ends the run.
    void ShownRow24() {
        result.failure = CheckRow24Blank();
        if (!result.failure.empty()) throw OUT_OF_CHOICES{};
    }
    void SetCursorShape(int, int) override {}
    void Sound(int, bool) override {}
    void Delay(int) override {}
    void NoSound() override {}
    // Time stands still: every Esc prefix is typed in time.
    int64_t NowMs() override { return 0; }
    bool InputEnded() override { return false; }  // the driver throws when it has no key left

private:
    PC_KEY ChosenKey(KEY_CONTEXT context) {
        if (result.keys >= options.max_keys) throw OUT_OF_CHOICES{};
        return ChooseKey(*chooser, context, state);
    }
    // A mark without the key it announces is dropped (a minimised script).
    PC_KEY ScriptKey() {
        if (script_used < script.size() && script[script_used] == TYPED_AHEAD) ++script_used;
        if (script_used >= script.size()) throw OUT_OF_CHOICES{};
        return script[script_used++];
    }
    void Record(const PC_KEY& key) {
        if (result.recorded < static_cast<long>(options.record.size())) options.record[result.recorded++] = key;
    }
    void Deliver(const PC_KEY& key) {
        Record(key);
        ++result.keys;
        if (options.progress != nullptr) options.progress->store(result.recorded, std::memory_order_relaxed);
    }
    static PC_KEY ValueKeepingKey(CHOOSER& chooser) {
        static const std::array<WEIGHTED_KEY, 8> keys = {{{3, Ext(LtArr)},
                                                          {3, Ext(RtArr)},
                                                          {2, Ext(UpArr)},
                                                          {2, Ext(DnArr)},
                                                          {1, Ext(Ins)},
                                                          {1, Ext(F4)},
                                                          {1, Key('.')},
                                                          {1, Key('\x1b')}}};
        return PickKey(chooser, keys);
    }
};

void Start(DRIVER& driver, TEXT_SCREEN& start) {
    PlatformReset();
    StartUp(driver.state);
    if (driver.options.setup != nullptr) driver.options.setup(driver.state);
    start = Screen();
}

std::string CheckQuitScreen() {
    for (int y = 1; y <= SCREEN_ROWS; ++y) {
        for (int x = 1; x <= SCREEN_COLS; ++x) {
            if (CellAt(x, y).ch != ' ') return "screen not empty after Alt-F10\n";
        }
    }
    return "";
}

void Drive(DRIVER& driver) {
    SetBackend(&driver);
    TEXT_SCREEN start{};
    Start(driver, start);
    FUZZ_RESULT& result = driver.result;
    try {
        for (;;) {
            // Alt-F10 clears the screen in the main loop; at a prompt or in
            // the pager it ends the reading there.
            if (HasFlag(driver.state, OP_1, QUIT) || InputEnded()) {
                ++result.quits;
                if (!InputEnded()) result.failure = CheckQuitScreen();
                if (!result.failure.empty()) break;
                Start(driver, start);
            }
            RefreshLines(driver.state);
            result.failure = CheckInvariants(driver.state) + CheckFrame(start);
            if (!result.failure.empty()) break;
            driver.at_main = TypeAheadCount() == 0;
            HandleKey(driver.state);
            ++result.handled;
        }
    } catch (const OUT_OF_CHOICES&) {
        // The keys are used up, possibly inside a prompt or the pager.
    }
    SetBackend(nullptr);
}

}  // namespace

FUZZ_RESULT FuzzRun(CHOOSER& chooser, const FUZZ_OPTIONS& options) {
    DRIVER driver;
    driver.chooser = &chooser;
    driver.options = options;
    Drive(driver);
    return driver.result;
}

FUZZ_RESULT Replay(std::span<const PC_KEY> keys, SETUP setup) {
    DRIVER driver;
    driver.script = keys;
    driver.options.setup = setup;
    Drive(driver);
    return driver.result;
}

std::vector<PC_KEY> Minimise(std::vector<PC_KEY> keys, const std::function<bool(std::span<const PC_KEY>)>& fails,
                             int attempts) {
    size_t chunk = keys.size() / 2;
    while (chunk >= 1 && attempts > 0) {
        bool dropped = false;
        for (size_t from = 0; from < keys.size() && attempts > 0; --attempts) {
            std::vector<PC_KEY> candidate(keys.begin(), keys.begin() + static_cast<long>(from));
            size_t to = from + chunk < keys.size() ? from + chunk : keys.size();
            candidate.insert(candidate.end(), keys.begin() + static_cast<long>(to), keys.end());
            if (fails(candidate)) {
                keys = std::move(candidate);
                dropped = true;
            } else {
                from = to;
            }
        }
        if (!dropped) chunk /= 2;
    }
    return keys;
}

namespace {

struct KEY_NAME {
    int scan;
    const char* name;
};

constexpr std::array<KEY_NAME, 51> SCAN_NAMES = {{
    {F1, "F1"},     {F2, "F2"},     {F3, "F3"},       {F4, "F4"},       {F5, "F5"},     {F6, "F6"},
    {F7, "F7"},     {F8, "F8"},     {F9, "F9"},       {F10, "F10"},     {sF1, "sF1"},   {sF2, "sF2"},
    {sF3, "sF3"},   {sF4, "sF4"},   {sF5, "sF5"},     {sF6, "sF6"},     {sF7, "sF7"},   {sF8, "sF8"},
    {sF9, "sF9"},   {sF10, "sF10"}, {cF1, "cF1"},     {cF2, "cF2"},     {cF3, "cF3"},   {cF4, "cF4"},
    {cF5, "cF5"},   {cF6, "cF6"},   {cF7, "cF7"},     {cF8, "cF8"},     {cF9, "cF9"},   {cF10, "cF10"},
    {aF1, "aF1"},   {aF2, "aF2"},   {aF3, "aF3"},     {aF4, "aF4"},     {aF5, "aF5"},   {aF6, "aF6"},
    {aF7, "aF7"},   {aF8, "aF8"},   {aF9, "aF9"},     {aF10, "aF10"},   {Home, "Home"}, {UpArr, "UpArr"},
    {PgUp, "PgUp"}, {LtArr, "LtArr"}, {RtArr, "RtArr"}, {End, "End"},   {DnArr, "DnArr"}, {PgDn, "PgDn"},
    {Ins, "Ins"},   {Del, "Del"},   {alt1, "alt1"},
}};

std::string ScanName(int scan) {
    for (const KEY_NAME& entry : SCAN_NAMES) {
        if (entry.scan == scan) return entry.name;
    }
    return std::to_string(scan);
}

std::string CharLiteral(uint8_t ch) {
    if (ch == '\'' || ch == '\\') return std::string("'\\") + static_cast<char>(ch) + "'";
    if (ch >= 0x20 && ch < 0x7F) return std::string("'") + static_cast<char>(ch) + "'";
    char text[12];
    std::snprintf(text, sizeof text, "'\\x%02X'", ch);
    return text;
}

std::string KeyAsCode(const PC_KEY& key) {
    if (key == TYPED_AHEAD) return "TYPED_AHEAD";
    if (key == EnterPress()) return "EnterPress()";
    if (key.ch != 0 && key == Key(static_cast<char>(key.ch))) return "Key(" + CharLiteral(key.ch) + ")";
    if (key.ch == 0 && key == Ext(key.scan, key.shift)) {
        std::string shift = key.shift != 0 ? ", " + std::to_string(key.shift) : "";
        return "Ext(" + ScanName(key.scan) + shift + ")";
    }
    return "PC_KEY{" + std::to_string(key.ch) + ", " + std::to_string(key.scan) + ", " + std::to_string(key.shift) +
           ", " + std::to_string(key.make) + "}";
}

}  // namespace

std::string KeysAsCode(std::span<const PC_KEY> keys) {
    std::string out;
    for (const PC_KEY& key : keys) {
        if (!out.empty()) out += ", ";
        out += KeyAsCode(key);
    }
    return out;
}
