// The keyboard and BIOS layer: keys and key bytes, the type-ahead buffer,
// and the buffered line input.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "harness.h"
#include "platform/bios.h"
#include "platform/console.h"
#include "platform/keyboard.h"

namespace {

// Gives each test its own scripted backend. It is registered before PlatformReset runs and
// unhooked in TearDown, while the member still exists, so no pointer to it outlives the test.
class Platform : public ::testing::Test {
protected:
    HeadlessBackend backend;
    void SetUp() override {
        SetBackend(&backend);
        PlatformReset();
    }
    void TearDown() override { SetBackend(nullptr); }
};

TEST_F(Platform, AKeyComesWithItsShiftStateAndMakeCode) {
    backend.keys = {Ext(F7, SHIFT_LEFT), PC_KEY{13, 0, SHIFT_CTRL, MAKE_M}, Key('a')};
    EXPECT_EQ(ReadKey().key, Ext(F7, SHIFT_LEFT));
    EXPECT_EQ(ReadKey().key, (PC_KEY{13, 0, SHIFT_CTRL, MAKE_M}));  // the make code tells Ctrl-M from Enter
    EXPECT_EQ(ReadKey().key, Key('a'));
}

TEST_F(Platform, TypeAheadHoldsFifteenKeysInOrderAndDropsTheRest) {
    // KbWrite returns 0 when the key is stored and 1 when the buffer is full, so the 'z' below is
    // lost and the keys already held are untouched.
    for (int i = 0; i < TYPEAHEAD_SIZE; ++i) EXPECT_EQ(KbWrite(static_cast<uint8_t>('a' + i), 0), 0);
    EXPECT_EQ(KbWrite('z', 0), 1);
    backend.keys = {Key('!')};
    for (int i = 0; i < TYPEAHEAD_SIZE; ++i) EXPECT_EQ(ReadKey().key.ch, 'a' + i);
    EXPECT_EQ(ReadKey().key.ch, '!');  // the buffer is read before the terminal
}

TEST_F(Platform, KeysAlreadyTypedStayAheadOfAWrittenKey) {
    backend.keys = {Key('1'), Key('2'), Key('3')};
    backend.typed_ahead = 2;  // '1' and '2' were typed before the write, '3' after
    // The write first takes the two keys already typed into the buffer, then adds '=' behind them.
    // The '3' stays with the backend and is read last. The written key comes back with its scan
    // code as make code too, and with no shift state.
    EXPECT_EQ(KbWrite('=', 0x0D), 0);
    EXPECT_EQ(ReadKey().key.ch, '1');
    EXPECT_EQ(ReadKey().key.ch, '2');
    EXPECT_EQ(ReadKey().key, (PC_KEY{'=', 0x0D, 0, 0x0D}));
    EXPECT_EQ(ReadKey().key.ch, '3');
}

TEST_F(Platform, WrittenExtendedKeyReadsAsItsScanCode) {
    KbWrite(0, RtArr);
    // A key of all zeros is still a key: it takes its place in the buffer and is read back, not
    // mistaken for an empty buffer.
    KbWrite(0, 0);
    EXPECT_EQ(ReadKey().key, (PC_KEY{0, RtArr, 0, RtArr}));
    EXPECT_EQ(ReadKey().key, (PC_KEY{0, 0, 0, 0}));
}

// A key fed as the next one goes ahead of the buffer and of keys typed already.
TEST_F(Platform, AKeyFedAsTheNextOneIsReadFirst) {
    backend.keys = {Key('1')};
    backend.typed_ahead = 1;
    // This write pulls the typed '1' into the buffer ahead of '2', so the fed '=' has to pass both
    // of them.
    KbWrite('2', 0);
    EXPECT_TRUE(FeedNextKey(Key('=')));
    EXPECT_EQ(ReadKey().key.ch, '=');
    EXPECT_EQ(ReadKey().key.ch, '1');
    EXPECT_EQ(ReadKey().key.ch, '2');
}

struct LINE_INPUT_CASE {
    const char* label;
    std::vector<PC_KEY> keys;
    // What the buffer must hold after Enter. The echo is what the screen row must show, so an
    // erase has to take the character off both.
    std::string text;
    std::string echo;
};

TEST_F(Platform, LineInputLimitsEraseAndEnd) {
    const LINE_INPUT_CASE cases[] = {
        {"Enter alone", {EnterPress()}, "", ""},
        {"two characters", {Key('1'), Key('6'), EnterPress()}, "16", "16"},
        {"third character ignored", {Key('1'), Key('6'), Key('7'), EnterPress()}, "16", "16"},
        {"Backspace erases", {Key('1'), Key('6'), Key(8), Key('2'), EnterPress()}, "12", "12"},
        {"Left erases", {Key('9'), Ext(LtArr), Key('8'), EnterPress()}, "8", "8"},
        {"erase on empty does nothing", {Key(8), Ext(LtArr), Key('5'), EnterPress()}, "5", "5"},
        {"other extended keys ignored", {Key('3'), Ext(RtArr), Ext(F5), Ext(0), Key('4'), EnterPress()}, "34", "34"},
        {"any character byte", {Key(' '), Key('x'), EnterPress()}, " x", " x"},
    };
    for (const LINE_INPUT_CASE& c : cases) {
        // Clears the screen for each case, as the echo of the one before would otherwise remain on
        // row 25.
        ConsoleReset();
        GotoXY(1, 25);
        backend.keys.assign(c.keys.begin(), c.keys.end());
        // Byte 0 gives the room for text including its ending zero, so 3 allows two characters.
        // Byte 1 receives the count without that zero, and the text starts at byte 2.
        std::array<char, 5> buffer = {3, 0, 0, 0, 0};
        LineInput(buffer);
        EXPECT_EQ(std::string(buffer.data() + 2), c.text) << c.label;
        EXPECT_EQ(buffer[1], static_cast<char>(c.text.size())) << c.label;
        std::string row;
        for (int x = 1; x <= 80; ++x) row += static_cast<char>(CellAt(x, 25).ch);
        while (!row.empty() && row.back() == ' ') row.pop_back();
        EXPECT_EQ(row, c.echo) << c.label;
        // The cursor ends just past the echoed text: Enter does not move it to another line, and
        // ignored keys do not advance it.
        EXPECT_EQ(WhereX(), 1 + static_cast<int>(c.text.size())) << c.label;
        // Ignored keys and the final Enter must be consumed too, or they would be left for the
        // next read.
        EXPECT_TRUE(backend.keys.empty()) << c.label;
    }
}

TEST(KeyName, NamesKeysForTheKeyLog) {
    // Character 13 is named by its make code, as Enter and Ctrl-M share it. A shift state is named
    // once even where the scan code is already a shifted one, with Shift before Ctrl. A byte
    // outside ASCII is given in decimal, 0x82 as 130, and a scan code with no name by its number.
    const struct {
        PC_KEY key;
        const char* name;
    } cases[] = {
        {{13, 0, 0, MAKE_ENTER}, "Enter"},
        {{13, 0, SHIFT_CTRL, MAKE_M}, "Ctrl-M"},
        {{8, 0, 0, 0}, "Backspace"},
        {{9, 0, 0, 0}, "Tab"},
        {{27, 0, 0, 0}, "Esc"},
        {{3, 0, SHIFT_CTRL, 0}, "Ctrl-C"},
        {{'7', 0, 0, 0}, "'7'"},
        {{0x82, 0, 0, 0}, "byte 130"},
        {{0, F1, 0, 0}, "F1"},
        {{0, sF6, SHIFT_LEFT, 0}, "Shift-F6"},
        {{0, cF7, SHIFT_CTRL | SHIFT_LEFT, 0}, "Shift-Ctrl-F7"},
        {{0, aF10, SHIFT_ALT, 0}, "Alt-F10"},
        {{0, Home, SHIFT_RIGHT, 0}, "Shift-Home"},
        {{0, DnArr, 0, 0}, "Down"},
        {{0, Del, 0, 0}, "Del"},
        {{0, alt1, SHIFT_ALT, 0}, "Alt-1"},
        {{0, SCAN_PASTE, 0, 0}, "paste"},
        {{0, 74, 0, 0}, "scan 74"},
        {{0, 133, 0, 0}, "scan 133"},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyName(c.key), c.name);
}

// A "%d" scan of typed text: blanks and a sign before the digits, and a
// magnitude that saturates at 10^9 however many digits follow.
TEST(ScanDecimal, ReadsAsAScanDoesAndSaturates) {
    struct SCAN_CASE {
        const char* text;
        bool read;
        int value;
    };
    // Reading stops at the first character that is not a digit, so "  -7x" gives -7, but a text
    // with no digit after the blanks and sign is not read. 1000000001 already saturates to
    // 1000000000, and the twenty nines keep their sign, so no input overflows the int.
    const SCAN_CASE cases[] = {
        {"16", true, 16},           {"  -7x", true, -7},        {"+36", true, 36},
        {"", false, 0},             {"-", false, 0},            {"x1", false, 0},
        {"999999999", true, 999999999},  {"1000000000", true, 1000000000},
        {"1000000001", true, 1000000000}, {"9999999999", true, 1000000000},
        {"-99999999999999999999", true, -1000000000}, {"2147483648", true, 1000000000},
    };
    for (const SCAN_CASE& c : cases) {
        // Starts at zero, which is also the value expected when nothing could be read.
        int value = 0;
        EXPECT_EQ(ScanDecimal(c.text, &value), c.read) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

}  // namespace
