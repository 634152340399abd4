// Key repetition with shift-F6: the prompts, the count input, the entries
// written into the type-ahead buffer and the chained passes for long counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "platform/bios.h"

namespace {

constexpr const char* COUNT_PROMPT = "How many times to repeat (1-99)? ";
constexpr const char* KEY_PROMPT = "     What key to repeat? ";

// F3 on the result line is refused with one beep, so the beeps count how
// often the key was applied.
void GoToResultLine(Harness& h) { h.Press({Ext(DnArr), Ext(DnArr)}).Run(); }

void AnswerCount(Harness& h, const std::vector<PC_KEY>& count) {
    h.Press(Ext(sF6));
    for (const PC_KEY& key : count) h.Press(key);
}

std::vector<PC_KEY> Text(std::string_view text) {
    std::vector<PC_KEY> keys;
    for (char c : text) keys.push_back(Key(c));
    keys.push_back(EnterPress());
    return keys;
}

struct COUNT_CASE {
    const char* label;
    std::vector<PC_KEY> count;
    std::string row25;  // while the key prompt waits, trailing blanks removed
    int repetitions;
};

std::string Shown(const std::string& typed) { return std::string(COUNT_PROMPT) + typed + KEY_PROMPT; }
std::string Default(bool illegal) {
    return std::string(illegal ? "Illegal value; " : "") + "Using default (8). " + KEY_PROMPT;
}
std::string TrimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

TEST(RepeatKey, CountPromptAndHowOftenTheKeyIsApplied) {
    const std::vector<COUNT_CASE> cases = {
        {"1", Text("1"), Shown("1"), 1},
        {"8", Text("8"), Shown("8"), 8},
        {"15", Text("15"), Shown("15"), 15},
        {"16", Text("16"), Shown("16"), 16},
        {"25", Text("25"), Shown("25"), 25},
        {"99", Text("99"), Shown("99"), 99},
        {"empty", Text(""), Default(false), 8},
        {"0", Text("0"), Default(true), 8},
        {"-5", Text("-5"), Default(true), 8},
        {"x", Text("x"), Default(true), 8},
        {"blank then 7", Text(" 7"), Shown(" 7"), 7},
        {"5x", Text("5x"), Shown("5x"), 5},
        {"third character ignored", Text("123"), Shown("12"), 12},
        {"Backspace erases", {Key('9'), Key(8), Key('3'), EnterPress()}, Shown("3"), 3},
        {"Left erases", {Key('4'), Ext(LtArr), Key('2'), EnterPress()}, Shown("2"), 2},
        {"erasing nothing", {Key(8), Ext(LtArr), Key('6'), EnterPress()}, Shown("6"), 6},
        {"other extended keys ignored", {Key('1'), Ext(RtArr), Ext(F3), Key('1'), EnterPress()}, Shown("11"), 11},
    };
    for (const COUNT_CASE& c : cases) {
        SCOPED_TRACE(c.label);
        {
            Harness h;
            GoToResultLine(h);
            AnswerCount(h, c.count);
            h.Run();  // the script ends at the key prompt
            EXPECT_EQ(h.Trimmed(25), TrimRight(c.row25));
        }
        Harness h;
        GoToResultLine(h);
        AnswerCount(h, c.count);
        h.Press(Ext(F3)).Run();
        EXPECT_EQ(h.backend.sounds, c.repetitions);
        EXPECT_EQ(TypeAheadCount(), 0);
    }
}

TEST(RepeatKey, TheCountPromptComesFirst) {
    Harness h;
    h.Press(Ext(sF6)).Run();
    EXPECT_EQ(h.Trimmed(25), TrimRight(COUNT_PROMPT));
}

TEST(RepeatKey, AnOrdinaryKeyIsRepeated) {
    Harness h;
    h.Type("1/").Run();  // 1 / 0: every "=" fails with one beep
    AnswerCount(h, Text("12"));
    h.Type("=").Run();
    EXPECT_EQ(h.backend.sounds, 12);
}

// The entries waiting in the type-ahead buffer, put back unchanged.
std::vector<PC_KEY> Waiting() {
    std::vector<PC_KEY> entries;
    PC_KEY key{};
    while (TypeAheadPop(key)) entries.push_back(PC_KEY{key.ch, key.scan, 0, 0});
    for (const PC_KEY& e : entries) KbWrite(e.ch, e.scan);
    return entries;
}

PC_KEY Entry(uint8_t ch, uint8_t scan) { return PC_KEY{ch, scan, 0, 0}; }

TEST(RepeatKey, LongCountsChainAnotherShiftF6WithTheRest) {
    struct CASE {
        const char* count;
        PC_KEY key;
        std::vector<PC_KEY> rest;  // the entries after the ten keys and shift-F6
        int last_pass;             // entries written by the final pass
    };
    const PC_KEY f3 = Entry(0, F3);
    const PC_KEY plus = Entry('+', 0);
    const std::vector<CASE> cases = {
        {"16", f3, {Entry('6', 0), Entry(0, 0), Entry(13, 0), f3}, 6},
        {"25", f3, {Entry('1', 0), Entry('5', 0), Entry(13, 0), f3}, 15},
        {"24", plus, {Entry('1', 0), Entry('4', 0), Entry(13, 0), plus}, 14},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.count);
        Harness h;
        std::vector<std::vector<PC_KEY>> passes;
        h.after_refresh = [&](const CALC_STATE& s) {
            if (s.main_byte == 0 && s.aux_byte == sF6) passes.push_back(Waiting());
        };
        AnswerCount(h, Text(c.count));
        h.Press(c.key.ch == 0 ? Ext(c.key.scan) : Key(static_cast<char>(c.key.ch))).Run();
        ASSERT_EQ(passes.size(), 2u);
        std::vector<PC_KEY> first(10, c.key);
        first.push_back(Entry(0, sF6));
        first.insert(first.end(), c.rest.begin(), c.rest.end());
        EXPECT_EQ(passes[0], first);
        EXPECT_EQ(passes[1], std::vector<PC_KEY>(c.last_pass, c.key));
    }
}

TEST(RepeatKey, NinetyNineTakesTenPasses) {
    Harness h;
    std::vector<int> written;
    h.after_refresh = [&](const CALC_STATE& s) {
        if (s.main_byte == 0 && s.aux_byte == sF6) written.push_back(TypeAheadCount());
    };
    GoToResultLine(h);
    AnswerCount(h, Text("99"));
    h.Press(Ext(F3)).Run();
    EXPECT_EQ(written, (std::vector<int>{15, 15, 15, 15, 15, 15, 15, 15, 15, 9}));
    EXPECT_EQ(h.backend.sounds, 99);
}

TEST(RepeatKey, AnExtendedKeyActsAsTyped) {
    Harness h;
    h.Type("12345").Press(Ext(Home)).Run();
    AnswerCount(h, Text("3"));
    h.Press(Ext(RtArr)).Run();
    EXPECT_EQ(h.state.locate[OP_1][INTEG], 3);
}

TEST(RepeatKey, RepetitionsWaitBehindKeysAlreadyTyped) {
    Harness h;
    GoToResultLine(h);
    AnswerCount(h, Text("2"));
    h.Press({Ext(F3), Ext(UpArr)});
    h.backend.typed_ahead = 5;  // Up arrow is typed before the repetitions are written
    h.Run();
    EXPECT_EQ(h.state.line, OP_2);
    EXPECT_EQ(h.backend.sounds, 0) << "both F3 ran on the second operand, not the result line";
}

TEST(RepeatKey, AKeyThatReadsTheKeyboardTakesTheFollowingRepetitions) {
    // Three F5: the first one's base prompt reads the other two (ignored
    // extended keys) and then what the user types.
    Harness h;
    AnswerCount(h, Text("3"));
    h.Press(Ext(F5)).Type("16").Press(EnterPress()).Run();
    EXPECT_EQ(h.state.base[OP_1], 16);
    EXPECT_EQ(h.Trimmed(25), "");

    // Sixteen F5: the first prompt reads the chain's "6" and Enter as its
    // answer; the last F5 then prompts the user.
    std::vector<int16_t> bases;
    Harness k;
    k.after_refresh = [&](const CALC_STATE& s) { bases.push_back(s.base[OP_1]); };
    AnswerCount(k, Text("16"));
    k.Press(Ext(F5)).Type("2").Press(EnterPress()).Run();
    EXPECT_EQ(bases, (std::vector<int16_t>{10, 10, 6, 2}));
}

}  // namespace
