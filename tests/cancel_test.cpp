// Cancelling a long calculation: once the notice shows, Esc or Ctrl-C stops
// it with the lines as they were; other keys typed meanwhile run afterwards.
#include <gtest/gtest.h>

#include <string>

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
    bool after_notice = false;
    int polls = 0;
    uint8_t equal_with_notice = 0;  // the "=" cell when the notice was first shown

    PC_KEY WaitKey() override { return inner_.WaitKey(); }
    bool PollKey(PC_KEY& key) override {
        ++polls;
        if (after_notice && CellAt(1, 25).ch != 'C') return false;
        return inner_.PollKey(key);
    }
    void Present() override {
        if (equal_with_notice == 0 && CellAt(1, 25).ch == 'C') equal_with_notice = CellAt(4, 15).ch;
        inner_.Present();
    }
    void SetCursorShape(int first_line, int last_line) override { inner_.SetCursorShape(first_line, last_line); }
    void Sound(int hz) override { inner_.Sound(hz); }
    void Delay(int ms) override { inner_.Delay(ms); }
    void NoSound() override { inner_.NoSound(); }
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
        h.backend.typed_ahead = static_cast<int>(calculation.size() + during.size());
        clock.after_notice = after_notice;
        h.Run();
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

TEST_F(Cancel, OtherKeysTypedMeanwhileRunAfterwardsInOrderAndTheEscIsTaken) {
    CalculateWhileTyping(WORST_POWER, "*\x1b-", true);
    EXPECT_EQ(h.state.integ[RES], 0) << "cancelled";
    EXPECT_FALSE(HasFlag(h.state, OP_1, EQUAL_SIGN_DISPLAY));
    EXPECT_EQ(h.state.operation, SUB) << "* then -";
    EXPECT_EQ(h.state.line, OP_2) << "each operator switched the line";
    EXPECT_TRUE(h.backend.keys.empty());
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
