// The ways out: Alt-F10 (and Esc F10, Esc Esc 0) at every prompt and on the
// help pages, Esc leaving a text prompt with nothing changed, the Esc prefix
// with the Alt an ESC byte gave a key, and the message that shows while the
// prefix waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "platform/escprefix.h"

namespace {

const PC_KEY ESC = Key(27);

// Esc, then a key that the terminal made Alt with an ESC byte, is Esc Esc
// and the key; a key with the terminal's own Alt is not changed by the Esc.
TEST(EscPrefix, AnAltFromAnEscByteIsOneMoreEsc) {
    struct ROW {
        const char* label;
        int escs;  // typed before the key
        TYPED_KEY typed;
        bool taken;
        PC_KEY key;
    };
    const TYPED_KEY alt0{Ext(alt1 + 9, SHIFT_ALT), {}, Key('0')};
    const TYPED_KEY alt_f10_from_esc{Ext(aF10, SHIFT_ALT), {}, Ext(F10)};
    const TYPED_KEY alt_f10{Ext(aF10, SHIFT_ALT), {}, {}};
    const ROW rows[] = {
        {"Esc, then ESC 0: Esc Esc 0 is Alt-F10", 1, alt0, false, Ext(aF10)},
        {"Esc Esc, then ESC 0: Esc Esc Esc 0 is Ctrl-F10", 2, alt0, false, Ext(cF10)},
        {"ESC 0 alone is Alt-0", 0, alt0, false, alt0.key},
        {"Esc, then ESC F10: Esc Esc F10 is Ctrl-F10", 1, alt_f10_from_esc, false, Ext(cF10)},
        {"Esc, then the terminal's Alt-F10: still Alt-F10", 1, alt_f10, false, alt_f10.key},
        {"Esc, then ESC s: Shift waits for the key", 1, TYPED_KEY{Ext(31, SHIFT_ALT), {}, Key('s')}, true, Key('s')},
    };
    for (const ROW& row : rows) {
        ESC_PREFIX prefix{};
        for (int i = 0; i < row.escs; ++i) ApplyEscPrefix(prefix, TYPED_KEY{ESC, {}}, 0);
        PREFIXED prefixed = ApplyEscPrefix(prefix, row.typed, 10);
        EXPECT_EQ(prefixed.taken, row.taken) << row.label;
        EXPECT_EQ(prefixed.key.ch, row.key.ch) << row.label;
        EXPECT_EQ(prefixed.key.scan, row.key.scan) << row.label;
    }
}

TEST(EscPrefix, TheMessageSaysWhatTheNextKeyGives) {
    struct ROW {
        ESC_PREFIX prefix;
        const char* message;
    };
    const ROW rows[] = {
        {{1, false, 0}, "Esc: a digit for F1-F10, Esc again for Alt"},
        {{2, false, 0}, "Esc Esc: a digit for Alt-F1-F10, Esc again for Ctrl"},
        {{3, false, 0}, "Esc Esc Esc: a digit for Ctrl-F1-F10"},
        {{1, true, 0}, "Esc s: a digit for Shift-F1-F10, Esc again for Alt"},
        {{2, true, 0}, "Esc Esc s: a digit for Alt+Shift-F1-F10, Esc again for Ctrl"},
        {{3, true, 0}, "Esc Esc Esc s: a digit for Ctrl+Shift-F1-F10"},
    };
    for (const ROW& row : rows) EXPECT_EQ(EscPrefixMessage(row.prefix), row.message);
}

// The message row while the main loop waits, and the clock then.
struct SEEN {
    int64_t ms;
    std::string message;
    bool operator==(const SEEN&) const = default;
};

void PrintTo(const SEEN& seen, std::ostream* os) { *os << seen.ms << " \"" << seen.message << "\""; }

std::vector<SEEN> MessagesSeen(Harness& h) {
    std::vector<SEEN> seen;
    h.after_refresh = [&](const CALC_STATE&) { seen.push_back({h.backend.clock_ms, h.Trimmed(25)}); };
    h.Run();
    return seen;
}

const std::string ESC_MESSAGE = "Esc: a digit for F1-F10, Esc again for Alt";

// The message shows while the prefix waits, and goes when its second is over
// though no key comes (the wait wakes for it), or when a key uses it.
TEST(EscPrefix, ItsMessageShowsWhileItWaits) {
    Harness late;
    late.Press({ESC, Key('5')});
    late.backend.quiet_before[1] = 1500;
    EXPECT_EQ(MessagesSeen(late), (std::vector<SEEN>{{0, ""}, {0, ESC_MESSAGE}, {1001, ""}, {1500, ""}}));
    EXPECT_EQ(late.state.integ[OP_1], 5) << "the late 5 is a digit";

    Harness used;
    used.Press({ESC, ESC, Key('7')});
    used.backend.quiet_before[1] = 300;
    used.backend.quiet_before[2] = 300;
    EXPECT_EQ(MessagesSeen(used), (std::vector<SEEN>{{0, ""},
                                                     {0, ESC_MESSAGE},
                                                     {300, "Esc Esc: a digit for Alt-F1-F10, Esc again for Ctrl"},
                                                     {600, ""}}));
    EXPECT_EQ(used.state.base[OP_2], 11) << "Esc Esc 7 is Alt-F7";

    Harness help;  // the Esc that leaves the help starts it too
    help.Press({Ext(F1), ESC});
    EXPECT_EQ(MessagesSeen(help), (std::vector<SEEN>{{0, ""}, {0, ESC_MESSAGE}, {1001, ""}}));
}

// Where each prompt and help page is reached, and what Esc does there.
struct PLACE {
    const char* name;
    std::vector<PC_KEY> keys;
    bool esc_is_a_key;  // the key prompt of Shift-F6 takes Esc as the key to repeat
};

const std::vector<PLACE> PLACES = {
    {"help page 1", {Ext(F1)}, false},
    {"help page 2", {Ext(F1), Ext(PgDn)}, false},
    {"F5", {Ext(F5), Key('1')}, false},
    {"shift-F5", {Ext(sF5, SHIFT_LEFT), Key('1')}, false},
    {"ctrl-F5", {Ext(cF5, SHIFT_CTRL), Key('1')}, false},
    {"alt-F5", {Ext(aF5, SHIFT_ALT), Key('1')}, false},
    {"Shift-F6 count", {Ext(sF6, SHIFT_LEFT), Key('3')}, false},
    {"Shift-F6 key", {Ext(sF6, SHIFT_LEFT), Key('3'), EnterPress()}, true},
};

// Alt-F10 ends the program wherever it is typed; so do Esc F10 and Esc Esc
// 0, where Esc leaves first. Nothing of what was typed takes effect.
TEST(QuitKeys, EndTheProgramAtEveryPromptAndHelpPage) {
    const std::vector<std::vector<PC_KEY>> quits = {
        {Ext(aF10, SHIFT_ALT)}, {ESC, Ext(F10)}, {ESC, ESC, Key('0')}};
    for (const PLACE& place : PLACES) {
        for (size_t q = 0; q < quits.size(); ++q) {
            if (place.esc_is_a_key && q > 0) continue;
            Harness h;
            h.Type("12").Run();
            for (const PC_KEY& key : place.keys) h.Press(key);
            for (const PC_KEY& key : quits[q]) h.Press(key);
            h.Type("9").Run();
            EXPECT_TRUE(h.Quit() || InputEnded()) << place.name << ", quit " << q;
            EXPECT_EQ(h.state.integ[OP_1], 12) << place.name << ", quit " << q;
            EXPECT_EQ(h.state.base, (std::array<int8_t, 3>{10, 10, 10})) << place.name << ", quit " << q;
            EXPECT_EQ(TypeAheadCount(), 0) << place.name << ", quit " << q << ": nothing repeated";
        }
    }
}

// Esc leaves a prompt that takes text at once with nothing changed (not
// what Enter alone does), its row cleared; the Esc prefix then shows.
TEST(TextPrompts, EscLeavesWithNothingChanged) {
    for (const PLACE& place : PLACES) {
        if (place.esc_is_a_key || place.keys.front().scan == F1) continue;
        Harness h;
        h.Type("12").Press(Ext(F8)).Press(Ext(DnArr)).Run();
        CALC_STATE before = h.state;
        for (const PC_KEY& key : place.keys) h.Press(key);
        h.Press(ESC);
        h.keep_esc_prefix = true;
        h.Run();
        EXPECT_EQ(h.Trimmed(25), ESC_MESSAGE) << place.name;
        EXPECT_EQ(h.state.base, before.base) << place.name;
        EXPECT_EQ(h.state.integ, before.integ) << place.name;
        EXPECT_EQ(TypeAheadCount(), 0) << place.name << ": nothing repeated";
        h.Type("1").Run();
        EXPECT_NE(h.Dump().find("Help Screen #1"), std::string::npos) << place.name << ": Esc 1 is F1";
    }
}

// Esc and a key typed at once arrive as the key made Alt with an ESC byte
// (ESC 5 is Alt-5): at a text prompt or on a help page that is Esc, which
// leaves with nothing changed, then the key, as when the two come apart:
// Esc 5 is F5, whose prompt shows.
TEST(TextPrompts, EscTypedTogetherWithAKeyLeavesToo) {
    for (const PLACE& place : PLACES) {
        if (place.esc_is_a_key) continue;
        Harness h;
        h.Type("12").Press(Ext(F8)).Press(Ext(DnArr)).Run();
        CALC_STATE before = h.state;
        for (const PC_KEY& key : place.keys) h.Press(key);
        h.backend.after_esc[h.backend.taken + static_cast<int>(h.backend.keys.size())] = Key('5');
        h.Press(Ext(alt1 + 4, SHIFT_ALT));
        h.Run();
        EXPECT_EQ(h.Trimmed(25), "New Base (2-36; Enter=10):") << place.name;
        EXPECT_EQ(h.state.base, before.base) << place.name;
        EXPECT_EQ(h.state.integ, before.integ) << place.name;
    }
}

}  // namespace
