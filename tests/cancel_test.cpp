// Cancelling a long calculation: once the notice shows, Esc or Ctrl-C stops
// it with the lines as they were; other keys typed meanwhile run afterwards.
#include <gtest/gtest.h>

#include <string>

#include "platform/keyboard.h"

#include "harness.h"
#include "number/state.h"
#include "platform/bios.h"
#include "platform/console.h"

namespace {

constexpr const char* WORST_POWER = "1.00000001^2147483647=";  // seconds of work
constexpr int64_t TICK_MS = 100;

// The headless backend with a clock that moves at every reading, as it would
// while a calculation runs, and keys that can be made to arrive only once
// the notice is on the screen.
class TickingClock : public Backend {
public:
    explicit TickingClock(HeadlessBackend& inner) : inner_(inner) {}
    // The last this many script keys arrive only once the notice shows.
    size_t after_notice = 0;
    int polls = 0;
    uint8_t equal_with_notice = 0;  // the "=" cell when the notice was first shown

    bool WaitKey(TYPED_KEY& key, int64_t deadline_ms) override { return inner_.WaitKey(key, deadline_ms); }
    bool KeyWaiting() override { return inner_.KeyWaiting(); }
    bool TooSmall() override { return inner_.TooSmall(); }
    bool PollKey(TYPED_KEY& key) override {
        ++polls;
        if (inner_.keys.size() <= after_notice && CellAt(1, 25).ch != 'C') return false;
        return inner_.PollKey(key);
    }
    void Present() override {
        if (equal_with_notice == 0 && CellAt(1, 25).ch == 'C') equal_with_notice = CellAt(4, 15).ch;
        inner_.Present();
    }
    void SetCursorShape(int first_line, int last_line) override { inner_.SetCursorShape(first_line, last_line); }
    void Sound(int hz, bool keys_waiting) override { inner_.Sound(hz, keys_waiting); }
    void Delay(int ms) override { inner_.Delay(ms); }
    void NoSound() override { inner_.NoSound(); }
    bool InputEnded() override { return inner_.InputEnded(); }
    int64_t NowMs() override {
        inner_.AdvanceClock(TICK_MS);
        return inner_.clock_ms;
    }

private:
    HeadlessBackend& inner_;
};

class Cancel : public ::testing::Test {
protected:
    Cancel() : clock(h.backend) { SetBackend(&clock); }
    ~Cancel() override { SetBackend(&h.backend); }

    // Type the calculation, then `during` as keys that arrive while it runs
    // (once the notice shows, if after_notice), and run it all.
    void CalculateWhileTyping(const std::string& calculation, const std::string& during, bool after_notice) {
        h.Type(calculation);
        for (char c : during) h.Press(Key(c));
        RunAllTyped(after_notice ? during.size() : 0);
    }
    // Run the script as typed ahead, its last after_notice keys arriving
    // once the notice shows.
    void RunAllTyped(size_t after_notice) {
        h.backend.typed_ahead = static_cast<int>(h.backend.keys.size());
        clock.after_notice = after_notice;
        h.Run();
    }
    // The power, pgdn ignored keys and a paste typed with it (or the paste
    // only once the notice shows), then Esc.
    void EscCancelsBehind(int pgdn, bool paste_before) {
        h.Type(WORST_POWER);
        for (int i = 0; i < pgdn; ++i) h.Press(Ext(PgDn));
        h.Paste("5");
        h.Type("\x1b");
        RunAllTyped(paste_before ? 1 : 2);
        EXPECT_EQ(h.state.integ[RES], 0) << "cancelled";
        EXPECT_FALSE(HasFlag(h.state, OP_1, EQUAL_SIGN_DISPLAY));
        EXPECT_EQ(h.state.integ[OP_2], pgdn < HELD_KEYS ? 5 : 2147483647) << "the paste comes afterwards, if held";
        EXPECT_TRUE(h.backend.keys.empty());
    }
    void ExpectCancelled() {
        EXPECT_EQ(h.Trimmed(25), "Calculation cancelled");
        EXPECT_EQ(h.state.integ[OP_1], 1);
        EXPECT_EQ(h.state.integ[OP_2], 2147483647);
        EXPECT_EQ(h.state.integ[RES], 0);
        EXPECT_EQ(h.state.fract[RES], 0);
        EXPECT_FALSE(HasFlag(h.state, OP_1, EQUAL_SIGN_DISPLAY));
        EXPECT_EQ(CellAt(4, 15).ch, ' ') << "the = is erased";
    }

    Harness h;
    TickingClock clock;
};

TEST_F(Cancel, EscDuringALongPowerStopsItAndLeavesTheLines) {
    CalculateWhileTyping(WORST_POWER, "\x1b", true);
    ExpectCancelled();
    EXPECT_TRUE(h.backend.keys.empty()) << "the Esc is taken";
    EXPECT_EQ(clock.equal_with_notice, '=') << "the = shows while it calculates";
}

TEST_F(Cancel, CtrlCDoesTheSame) {
    CalculateWhileTyping(WORST_POWER, "\x03", true);
    ExpectCancelled();
}

// Alt-F10 once the notice shows cancels and ends the program at once; the
// cancelling Esc starts the Esc prefix, so Esc F10 and Esc Esc 0 quit too.
TEST_F(Cancel, AltF10CancelsAndEnds) {
    h.Type(WORST_POWER).Press(Ext(aF10, SHIFT_ALT)).Type("7");
    RunAllTyped(2);
    ExpectCancelled();
    EXPECT_TRUE(InputEnded()) << "the program ends";
    EXPECT_EQ(h.backend.keys.size(), 1u) << "nothing is read after it";
}

TEST_F(Cancel, EscF10CancelsAndQuits) {
    h.Type(WORST_POWER).Press({Key(27), Ext(F10)});
    RunAllTyped(2);
    EXPECT_EQ(h.state.integ[RES], 0) << "cancelled";
    EXPECT_TRUE(h.Quit());
}

TEST_F(Cancel, EscEscZeroCancelsAndQuits) {
    h.Type(WORST_POWER).Press({Key(27), Key(27), Key('0')});
    RunAllTyped(3);
    EXPECT_EQ(h.state.integ[RES], 0) << "cancelled";
    EXPECT_TRUE(h.Quit());
}

// Esc typed together with a key arrives as that key made Alt by the ESC
// byte: it cancels as Esc does, and the key follows on its own under the
// prefix: ESC 8 is Esc 8, F8.
TEST_F(Cancel, AnEscGluedToAKeyCancelsAndTheKeyFollows) {
    h.Type(WORST_POWER);
    h.backend.after_esc[static_cast<int>(h.backend.keys.size())] = Key('8');
    h.Press(Ext(alt1 + 7, SHIFT_ALT));
    RunAllTyped(1);
    EXPECT_EQ(h.state.integ[RES], 0) << "cancelled";
    EXPECT_FALSE(HasFlag(h.state, OP_1, EQUAL_SIGN_DISPLAY));
    EXPECT_EQ(h.state.base[h.state.line], 16) << "Esc 8 is F8";
}

TEST_F(Cancel, OtherKeysTypedMeanwhileRunAfterwardsInOrderAndTheEscIsTaken) {
    CalculateWhileTyping(WORST_POWER, "*\x1b-", true);
    EXPECT_EQ(h.state.integ[RES], 0) << "cancelled";
    EXPECT_FALSE(HasFlag(h.state, OP_1, EQUAL_SIGN_DISPLAY));
    EXPECT_EQ(h.state.operation, SUB) << "* then -";
    EXPECT_EQ(h.state.line, OP_2) << "each operator switched the line";
    EXPECT_TRUE(h.backend.keys.empty());
}

// A paste held with the keys typed meanwhile, before or after the notice,
// or more keys than are held (the rest is lost), leave Esc its cancel.
TEST_F(Cancel, EscCancelsBehindAPasteTypedAfterTheNotice) { EscCancelsBehind(0, false); }
TEST_F(Cancel, EscCancelsBehindAPasteTypedBeforeTheNotice) { EscCancelsBehind(0, true); }
TEST_F(Cancel, EscCancelsBehindMoreKeysThanAreHeld) { EscCancelsBehind(HELD_KEYS + 10, true); }

// Shift-F6 repeating ctrl-F3 over a long power: cancelling drops what the
// repetition still had to give, so that nothing more is calculated.
TEST_F(Cancel, CancellingDropsTheRestOfARepetition) {
    h.Type("8388608+0=").Press({Ext(UpArr), Ext(F9)}).Type("1.00000001^").Run();
    h.Press(Ext(sF6)).Type("20").Press({EnterPress(), Ext(cF3)}).Type("\x1b");
    RunAllTyped(1);
    EXPECT_EQ(h.Trimmed(25), "Calculation cancelled");
    EXPECT_EQ(h.state.integ[RES], 8388608) << "no calculation after the cancelled one";
    EXPECT_EQ(TypeAheadCount(), 0);
}

// Keys typed during it while the window is too small are dropped, as
// anywhere else; a quit key cancels it and ends the program.
TEST_F(Cancel, KeysTypedInATooSmallWindowAreDropped) {
    h.Type(WORST_POWER);
    h.backend.small_from = static_cast<int>(h.backend.keys.size());
    h.Press(Ext(F9));
    h.backend.small_to = h.backend.small_from + 1;
    h.Type("\x1b");
    RunAllTyped(2);
    ExpectCancelled();
}

TEST_F(Cancel, AQuitKeyInATooSmallWindowCancelsAndEnds) {
    h.Type(WORST_POWER);
    h.backend.small_from = static_cast<int>(h.backend.keys.size());
    h.Press(Ext(aF10, SHIFT_ALT));
    h.backend.small_to = h.backend.small_from + 1;
    RunAllTyped(1);
    ExpectCancelled();
    EXPECT_TRUE(InputEnded());
}

TEST_F(Cancel, KeysTypedBeforeTheNoticeDoNotCancel) {
    // Everything is typed at once: the Esc was there before the notice,
    // which shows at the fifth of eight hook calls.
    CalculateWhileTyping("1.00000001^8388608=", "\x1b", false);
    EXPECT_GT(clock.polls, 0);
    EXPECT_EQ(h.state.integ[RES], 1);
    EXPECT_TRUE(HasFlag(h.state, OP_1, EQUAL_SIGN_DISPLAY));
}

TEST_F(Cancel, AShortCalculationIsNeverCancelled) {
    // Two hook calls, 200 ms on the clock: the notice never shows, the
    // keys are ordinary type-ahead.
    CalculateWhileTyping("1.00000001^2097152=", "\x1b" "5", false);
    EXPECT_EQ(h.state.integ[RES], 1);
    EXPECT_EQ(clock.polls, 0) << "no key was looked at during it";
    EXPECT_TRUE(HasFlag(h.state, OP_1, EQUAL_SIGN_DISPLAY));
}

}  // namespace
