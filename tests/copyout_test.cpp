// Copying a number out: Ctrl-Insert and Ctrl-Y put the current line's number
// on the clipboard, written as the one-shot mode writes it, with one OSC 52
// sequence; pasting it back into a line of the same base gives the same number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "platform/keyboard.h"
#include "term/clipboard.h"

namespace {

TEST(ClipboardSequence, IsTheTextInBase64InsideOsc52) {
    // The inputs cover each base64 remainder: one byte left over pads with two equals signs, two
    // bytes with one, three with none. The last pair holds bytes above 127, which must be encoded
    // as unsigned: FF FE splits into the six-bit groups 63, 63 and 56, giving "//4=".
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"-1A.8", "LTFBLjg="},
        {"\xff\xfe", "//4="},
    };
    for (const auto& [text, base64] : cases) {
        EXPECT_EQ(ClipboardSequence(text), std::string("\x1b]52;c;") + base64 + "\a") << text;
    }
}

// One copy scenario: every line starts in base, typed and then the keys in then are entered, and
// copied is the plain text expected, before base64.
struct COPY_CASE {
    const char* label;
    int base;
    const char* typed;
    std::vector<PC_KEY> then;  // pressed after typing
    const char* copied;
};

const PC_KEY CTRL_INSERT = Ext(cIns, SHIFT_CTRL);

// The copied text can differ from what was typed or shown: a trailing zero, an empty fraction and
// a displayed plus are dropped, while the letter case chosen with F4 is kept. In the last case F8
// changes the second operand's base, so FF is accepted although the row starts in base 10.
const COPY_CASE COPY_CASES[] = {
    {"hexadecimal with a fraction", 16, "1A.8", {}, "1A.8"},
    {"negative", 10, "42", {Ext(F6)}, "-42"},
    {"zero fraction left out", 10, "7", {}, "7"},
    {"zero", 10, "", {}, "0"},
    {"typed trailing zeroes dropped", 10, "1.50", {}, "1.5"},
    {"no plus sign even when shown", 10, "3", {Ext(cF4)}, "3"},
    {"lower case after F4", 16, "ab.c", {Ext(F4)}, "ab.c"},
    {"mixed case after F4 F4", 16, "ab.cd", {Ext(F4), Ext(F4)}, "Ab.Cd"},
    {"the widest binary number", 2, "-1111111111111111111111111111111.11111111111", {Ext(F6)},
     "-1111111111111111111111111111111.11111111111"},
    {"the result line", 10, "1/3=", {Ext(DnArr)}, "0.33333333333"},
    {"the second operand in its own base", 10, "5+", {Ext(F8), Key('f'), Key('f')}, "FF"},
};

TEST(CopyOut, BothKeysCopyTheCurrentLineAsTheOneShotModeWritesIt) {
    for (const COPY_CASE& c : COPY_CASES) {
        for (const PC_KEY& copy_key : {CTRL_INSERT, Key('\x19')}) {
            Harness h;
            // The bases are set before typing because they decide which digits a line accepts.
            for (int l = OP_1; l <= RES; ++l) h.state.base[l] = static_cast<int8_t>(c.base);
            h.Type(c.typed);
            for (const PC_KEY& key : c.then) h.Press(key);
            h.Run();
            // Taken after the typed keys have run and before the copy key, so any later difference
            // comes from the copy alone.
            const CALC_STATE before = h.state;
            const std::string screen = h.Dump();
            h.Press(copy_key).Run();
            const std::string label = std::string(c.label) + (copy_key.ch == 0 ? " (Ctrl-Insert)" : " (Ctrl-Y)");
            EXPECT_EQ(h.backend.clipboard, ClipboardSequence(c.copied)) << label;
            // The base is read from the current line, not from the case, since F8 may have changed
            // it.
            EXPECT_EQ(h.Trimmed(25), "Sent " + std::string(c.copied) + " (base " +
                                         std::to_string(h.state.base[h.state.line]) + ") to the terminal")
                << label;
            EXPECT_EQ(h.state.integ, before.integ) << label;
            EXPECT_EQ(h.state.fract, before.fract) << label;
            EXPECT_EQ(h.backend.sounds, 0) << label;
            std::string rows_1_24 = h.Dump();
            // Both dumps are cut at their last newline, because the message row is the one row
            // that copying may change.
            EXPECT_EQ(rows_1_24.substr(0, rows_1_24.rfind('\n')), screen.substr(0, screen.rfind('\n'))) << label;
            h.Press(Ext(PgDn)).Run();
            EXPECT_EQ(h.Trimmed(25), "") << label << ": the next key clears the message";
        }
    }
}

// The copied text pasted into the cleared line shows the same number, and
// copies as the same text again.
TEST(CopyOut, PastedBackItGivesTheSameNumber) {
    struct ROUND_TRIP {
        int base;
        const char* typed;
        std::vector<PC_KEY> then;
    };
    const ROUND_TRIP cases[] = {
        {10, "3", {Ext(alt1)}},  // 1/3: more bits than the eleven digits shown
        {16, "7fffffff.fff", {Ext(F6)}},
        {36, "tervan.z", {Ext(F4), Ext(F4)}},
        {2, "101.011", {}},
        {7, "3", {Ext(alt1)}},  // 1/3 in base 7: 0.22222222222
    };
    for (const ROUND_TRIP& c : cases) {
        Harness h;
        for (int l = OP_1; l <= RES; ++l) h.state.base[l] = static_cast<int8_t>(c.base);
        h.Type(c.typed);
        for (const PC_KEY& key : c.then) h.Press(key);
        h.Press(Key('\x19')).Run();
        const std::string copied = h.backend.clipboard;
        const std::string row = h.Row(10);
        // The clipboard holds an encoded sequence, so the plain text is taken from the message. In
        // "Sent 0.33333333333 (base 10) ..." start is 5 and the next space is at 18, which leaves
        // the 13 characters of the number.
        const std::string message = h.Trimmed(25);  // "Sent TEXT (base N) to the terminal"
        const size_t start = message.find(' ') + 1;
        const std::string text = message.substr(start, message.find(' ', start) - start);
        // Emptied so that the last check cannot pass on the sequence left by the first copy.
        h.backend.clipboard.clear();
        h.Press(Ext(F9)).Paste(text).Press(Key('\x19')).Run();
        // The displayed row is compared, not the stored fraction: eleven pasted digits of 1/3 need
        // not restore all its bits.
        EXPECT_EQ(h.Row(10), row) << text;
        EXPECT_EQ(h.backend.clipboard, copied) << text;
    }
}

// The message says where the copy went, and fits the message row for the
// longest number.
TEST(CopyOut, TheMessageSaysWhereTheCopyWent) {
    // Sign, 31 integer digits, point and 11 fraction digits make 44 characters; the longest
    // message, the one naming the clipboard, then takes 77 of the 80 columns.
    const std::string widest = "-1111111111111111111111111111111.11111111111";
    const std::pair<COPIED, std::string> cases[] = {
        {COPIED_TO_TMUX, "Copied " + widest + " (base 2) to tmux"},
        {COPIED_TO_CLIPBOARD, "Copied " + widest + " (base 2) to the clipboard"},
        {SENT_TO_TERMINAL, "Sent " + widest + " (base 2) to the terminal"},
        {NO_CLIPBOARD, "No clipboard on this terminal"},
    };
    for (const auto& [copied, message] : cases) {
        Harness h;
        // Sets the outcome the test backend reports for the copy, which selects the message.
        h.backend.copied = copied;
        for (int l = OP_1; l <= RES; ++l) h.state.base[l] = 2;
        // The digits are typed without their minus, and F6 then makes the number negative.
        h.Type(widest.substr(1)).Press({Ext(F6), Key('\x19')}).Run();
        EXPECT_EQ(h.Trimmed(25), message);
        EXPECT_LE(message.size(), 80u);
        EXPECT_EQ(h.Trimmed(24), "") << "the message stays on its row";
    }
}

TEST(ClipboardPrograms, TmuxElseWaylandThenX) {
    // Flattens the program list into one string, so a single comparison checks the programs, their
    // arguments, their order and the reported destination.
    auto names = [](bool tmux, bool wayland, bool x11) {
        std::string list;
        for (const CLIPBOARD_PROGRAM& program : ClipboardPrograms(tmux, wayland, x11)) {
            // The arguments end at a null pointer, which is what stops this loop.
            for (const char* const* arg = program.argv.data(); *arg != nullptr; ++arg) list += std::string(*arg) + " ";
            list += program.copied == COPIED_TO_TMUX ? "(tmux); " : "(clipboard); ";
        }
        return list;
    };
    // Inside tmux the other programs are not listed, even when both display systems are present.
    EXPECT_EQ(names(true, true, true), "tmux load-buffer -w - (tmux); ");
    EXPECT_EQ(names(false, true, true),
              "wl-copy (clipboard); xclip -selection clipboard (clipboard); xsel --clipboard --input (clipboard); ");
    EXPECT_EQ(names(false, false, true), "xclip -selection clipboard (clipboard); xsel --clipboard --input (clipboard); ");
    EXPECT_EQ(names(false, true, false), "wl-copy (clipboard); ");
    EXPECT_EQ(names(false, false, false), "");
}

}  // namespace
