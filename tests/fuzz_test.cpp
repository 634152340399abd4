// Seeded random keys over the whole program, the invariants checked after
// every key; and the checks and tools the fuzzers rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decodecheck.h"
#include "fuzzdriver.h"
#include "harness.h"
#include "invariants.h"
#include "platform/console.h"

namespace {

constexpr int SESSIONS = 20;
constexpr long SESSION_KEYS = 10000;

// 200,000 keys in sessions of 10,000, each from its own seed. A failure is
// reported with its seed and the failing script, minimised.
TEST(KeyFuzz, RandomKeysKeepEveryInvariant) {
    FUZZ_RESULT total;
    std::vector<PC_KEY> keys(2 * SESSION_KEYS);  // room for the typed-ahead marks
    for (uint64_t seed = 1; seed <= SESSIONS; ++seed) {
        SEEDED_CHOOSER chooser(seed);
        FUZZ_RESULT r = FuzzRun(chooser, FUZZ_OPTIONS{SESSION_KEYS, keys, nullptr});
        total.keys += r.keys;
        total.quits += r.quits;
        for (int c = 0; c < NUM_CONTEXTS; ++c) total.contexts[c] += r.contexts[c];
        if (r.failure.empty()) continue;
        std::vector<PC_KEY> script(keys.begin(), keys.begin() + r.recorded);
        auto fails = [](std::span<const PC_KEY> k) { return !Replay(k).failure.empty(); };
        std::vector<PC_KEY> small = Minimise(script, fails, 3000);
        ADD_FAILURE() << "seed " << seed << ", key " << r.keys << ":\n"
                      << r.failure << "minimal script: " << KeysAsCode(small) << "\nit fails with:\n"
                      << Replay(small).failure;
    }
    EXPECT_EQ(total.keys, SESSIONS * SESSION_KEYS);
    // The keys must reach every reader of the program, and the quit key.
    for (int c = 0; c < NUM_CONTEXTS; ++c) EXPECT_GT(total.contexts[c], 100) << "context " << c;
    EXPECT_GT(total.quits, 0);
}

// Values at the edges that keys reach only through long calculations: the
// largest integer part with a fraction that carries, fractions of exactly 1
// and next to 0, in base 2 (31 digits, no leading slot) and base 36.
void LargestCarries(CALC_STATE& s) {
    s.integ[OP_1] = 2147483647;
    s.fract[OP_1] = 1.0_ext - 0x1p-64_ext;
    s.base[OP_1] = 2;
    s.integ[OP_2] = 2147483646;
    s.fract[OP_2] = 1.0_ext;
    s.num_sign[OP_2] = NEG;
    s.base[OP_2] = 36;
}
void Tiny(CALC_STATE& s) {
    s.fract[OP_1] = 0x1p-16445_ext;  // the smallest extended value
    s.fract[OP_2] = 1e-19_ext;
    s.num_sign[OP_2] = NEG;
    s.integ[RES] = 1;
    s.fract[RES] = 1e-11_ext;
}
void Inverted(CALC_STATE& s) {
    s.integ[OP_1] = 2147483647;
    s.inv_fract[OP_1] = 1.0_ext / 2147483647;  // undoing the inversion brings back the largest value
    s.fract[OP_2] = 0.5_ext;
    s.inv_integ[OP_2] = 2;
    s.base[RES] = 3;
}

TEST(KeyFuzz, RandomKeysFromEdgeValuesKeepEveryInvariant) {
    const struct {
        const char* name;
        SETUP setup;
    } starts[] = {{"largest carries", LargestCarries}, {"tiny", Tiny}, {"inverted", Inverted}};
    std::vector<PC_KEY> keys(2 * 2000);
    for (const auto& start : starts) {
        for (uint64_t seed = 1; seed <= 10; ++seed) {
            SEEDED_CHOOSER chooser(seed);
            FUZZ_OPTIONS options{2000, keys, nullptr, start.setup};
            FUZZ_RESULT r = FuzzRun(chooser, options);
            if (r.failure.empty()) continue;
            std::vector<PC_KEY> script(keys.begin(), keys.begin() + r.recorded);
            auto fails = [&start](std::span<const PC_KEY> k) { return !Replay(k, start.setup).failure.empty(); };
            std::vector<PC_KEY> small = Minimise(script, fails, 3000);
            ADD_FAILURE() << start.name << ", seed " << seed << ", key " << r.keys << ":\n"
                          << r.failure << "minimal script: " << KeysAsCode(small) << "\nit fails with:\n"
                          << Replay(small, start.setup).failure;
        }
    }
}

// Minimising relies on a replay doing exactly what the chosen keys did.
TEST(KeyFuzz, ReplayRepeatsARun) {
    std::vector<PC_KEY> keys(10000);
    SEEDED_CHOOSER chooser(77);
    FUZZ_RESULT run = FuzzRun(chooser, FUZZ_OPTIONS{5000, keys, nullptr});
    TEXT_SCREEN after_run = Screen();
    FUZZ_RESULT replay = Replay(std::span(keys).first(static_cast<size_t>(run.recorded)));
    EXPECT_EQ(replay.keys, run.keys);
    EXPECT_EQ(replay.handled, run.handled);
    EXPECT_EQ(replay.failure, run.failure);
    EXPECT_TRUE(Screen().cells == after_run.cells);
}

TEST(KeyFuzz, MinimiseKeepsOnlyTheKeysThatMatter) {
    // Fails when an F5 comes somewhere before a '7'.
    auto fails = [](std::span<const PC_KEY> k) {
        bool f5 = false;
        for (const PC_KEY& key : k) {
            if (key == Ext(F5)) f5 = true;
            if (f5 && key == Key('7')) return true;
        }
        return false;
    };
    std::vector<PC_KEY> keys = {Key('1'), Ext(F5), Key('2'), Key('3'), Key('7'), Ext(F5), Key('9'), Key('7')};
    EXPECT_EQ(KeysAsCode(Minimise(keys, fails, 1000)), "Ext(F5), Key('7')");
}

TEST(KeyFuzz, KeysPrintAsCode) {
    std::vector<PC_KEY> keys = {Key('a'),        Key('\''),  Key('\x1b'),         EnterPress(),
                                Ext(cF7, 2),     Ext(200),   PC_KEY{13, 0, 4, 50}};
    EXPECT_EQ(KeysAsCode(keys),
              "Key('a'), Key('\\''), Key('\\x1B'), EnterPress(), Ext(cF7, 2), Ext(200), PC_KEY{13, 0, 4, 50}");
}

// Bytes as terminals send them, cut and mixed: sequence introducers,
// parameters, finals, UTF-8 lead and continuation bytes, and any byte.
std::vector<uint8_t> TerminalNoise(SEEDED_CHOOSER& chooser, int pieces) {
    static const char* const FRAGMENTS[] = {"\x1b", "\x1b[", "\x1bO", "\x1b[[", "\x1b]", "\x1bP", "\x1b\\", "[",
                                            ";",    "1",     "2",     "5",      "27",    "~",     "^",      "u",
                                            "A",    "P",     "R",     "M",      "\r",    "\x07",  "\xc2",    "\xb1",
                                            "\xe2", "\x82", "\xac",  "\xf0",   "\x9b",  "\x8f",  "a",      "?"};
    std::vector<uint8_t> bytes;
    for (int i = 0; i < pieces; ++i) {
        if (chooser.Below(8) == 0) {
            bytes.push_back(static_cast<uint8_t>(chooser.Below(256)));
            continue;
        }
        for (const char* c = FRAGMENTS[chooser.Below(std::size(FRAGMENTS))]; *c != '\0'; ++c) {
            bytes.push_back(static_cast<uint8_t>(*c));
        }
    }
    return bytes;
}

TEST(DecoderFuzz, NoiseKeepsTheContractInEveryProfile) {
    SEEDED_CHOOSER chooser(2024);
    for (int run = 0; run < 20000; ++run) {
        std::vector<uint8_t> bytes = TerminalNoise(chooser, 40);
        DECODER_PROFILE profile{run % 2 == 0, static_cast<TERM_FAMILY>(run / 2 % FAMILY_COUNT)};
        std::string failure = CheckDecoding(bytes, profile);
        ASSERT_EQ(failure, "") << "utf8 " << profile.utf8 << ", family " << profile.family;
    }
}

// The contract check must see a decoder result that breaks it.
TEST(DecoderFuzz, OnlyPairsTheKeyboardCanDeliverAreValid) {
    EXPECT_TRUE(IsValidKey(Key('a')));
    EXPECT_TRUE(IsValidKey(Ext(F5)));
    EXPECT_TRUE(IsValidKey(EnterPress()));
    EXPECT_FALSE(IsValidKey(PC_KEY{0, 0, 0, 0}));
    EXPECT_FALSE(IsValidKey(PC_KEY{'a', 30, 0, 0}));
    EXPECT_FALSE(IsValidKey(PC_KEY{'a', 0, 0, MAKE_M}));
}

// The contract check's own reading of where sequences are, drawn as a mask:
// '#' where no key may end.
TEST(DecoderFuzz, SequencesAreFoundWhereTheyAre) {
    const struct {
        std::string_view bytes, inside;
    } cases[] = {
        {"1\x1b[12;5A2", "  #####  "},
        {"\x1b\x1b[A\x1bq", "  #   "},
        {"\x1b]0;t\x07" "7\x1b]x\x1b\\", " #####  ####"},
        {"\x1bPab\x1b[A", " ### # "},
        {"\x1b[1\r\x1b[[A\x1b[[Z", " ##  ##  ###"},
        {"\x1b[M\x1b\x1b\x1b" "7", " ##### "},
        {"\x1b[200~ab\x1b[201~7", " ############# "},
        {"\x1bOP\x1b[2$", " #  ## "},
    };
    for (const auto& c : cases) {
        std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        std::string mask;
        for (bool inside : InsideSequences(bytes, FAMILY_XTERM)) mask += inside ? '#' : ' ';
        EXPECT_EQ(mask, c.inside) << c.inside;
    }
}

// The checks added for the fuzzers must see what they are for.
TEST(CheckInvariants, SeesBrokenFlagsSlotsAndCells) {
    using CORRUPT = void (*)(CALC_STATE&);
    const struct {
        const char* name;
        CORRUPT corrupt;
    } cases[] = {
        {"unassigned bit", [](CALC_STATE& s) { s.flags[OP_2] |= 0x0020; }},
        {"slot on another line", [](CALC_STATE& s) { s.line = OP_2; }},
        {"slot without Left", [](CALC_STATE& s) { ClearFlag(s, OP_1, COME_FROM_LEFT); }},
        {"operation unknown", [](CALC_STATE& s) { s.operation = static_cast<OPER>(7); }},
        {"operator cell", [](CALC_STATE& s) { s.operation = MUL; }},
        {"equal-sign cell", [](CALC_STATE& s) { SetFlag(s, OP_1, EQUAL_SIGN_DISPLAY); }},
        {"trailing zeros", [](CALC_STATE& s) { s.trailing_zeroes[RES] = 12; }},
        {"case", [](CALC_STATE& s) { s.num_case = static_cast<CASE>(3); }},
    };
    for (const auto& c : cases) {
        Harness h;
        h.Type("12").Press({Ext(Home), Ext(LtArr)}).Run();  // the leading slot is shown
        ASSERT_EQ(h.RawRow(10).substr(46, 3), " 12");
        EXPECT_EQ(CheckInvariants(h.state), "") << c.name;
        c.corrupt(h.state);
        EXPECT_NE(CheckInvariants(h.state), "") << c.name;
    }
}

TEST(CheckFrame, SeesStrayWritesAndColours) {
    Harness h;
    TEXT_SCREEN start = Screen();
    h.Type("5+").Run();
    EXPECT_EQ(CheckFrame(start), "");
    GotoXY(40, 7);
    Print("x");
    EXPECT_EQ(CheckFrame(start), "cell (40, 7) changed to byte 120\n");
    GotoXY(40, 7);
    Print(" ");
    TextColor(14);
    GotoXY(1, 24);
    CPrint(" ");
    EXPECT_EQ(CheckFrame(start), "cell (1, 24) not in the colours of the screen\n");
}

TEST(CheckRow24Blank, SeesAnythingButBlanksThere) {
    Harness h;
    h.Press(Ext(F1)).Run();  // the first help page, waiting for its key
    EXPECT_EQ(CheckRow24Blank(), "");
    GotoXY(80, 24);
    Print("x");
    EXPECT_EQ(CheckRow24Blank(), "row 24 shows byte 120 in column 80\n");
    GotoXY(80, 24);
    TextBackground(4);
    CPrint(" ");
    EXPECT_EQ(CheckRow24Blank(), "row 24 changes colour in column 80\n");
}

}  // namespace
