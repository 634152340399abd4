// The screen is held back while keys wait: a burst of keys is shown once,
// at its end, as it would be key by key; a long burst still shows progress.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "platform/console.h"

namespace {

// The program waits for the next key once the script is used up: count the
// screen it shows then.
void WaitForNextKey(Harness& h) {
    TYPED_KEY key{};
    h.backend.WaitKey(key, NO_DEADLINE);
    EXPECT_TRUE(h.backend.InputEnded());
}

// Keys that edit, move, switch lines and calculate, with a refused key.
std::vector<PC_KEY> Burst() {
    std::vector<PC_KEY> keys;
    for (char c : std::string("1234\b5.75+9*")) keys.push_back(Key(c));
    keys.push_back(Ext(75));  // Left
    keys.push_back(Key('6'));
    keys.push_back(EnterPress());
    keys.push_back(Ext(80));  // Down
    return keys;
}

// The screen and cursor as text, for comparing runs (the console is shared).
std::string Snapshot(const Harness& h) {
    return h.Dump() + "\ncursor " + std::to_string(WhereX()) + "," + std::to_string(WhereY());
}

TEST(HeldOutput, ABurstIsShownOnceAtItsEndAsKeyByKey) {
    std::string key_by_key;
    {
        Harness h;
        for (const PC_KEY& key : Burst()) h.Press(key).Run();
        key_by_key = Snapshot(h);
    }

    Harness burst;
    burst.backend.presents = 0;
    for (const PC_KEY& key : Burst()) burst.Press(key);
    burst.backend.typed_ahead = static_cast<int>(Burst().size());
    burst.Run();
    EXPECT_EQ(burst.backend.presents, 0) << "nothing shown while keys waited";
    WaitForNextKey(burst);
    EXPECT_EQ(burst.backend.presents, 1);
    EXPECT_EQ(Snapshot(burst), key_by_key);
}

TEST(HeldOutput, KeysTypedOneAtATimeAreEachShown) {
    Harness h;
    h.backend.presents = 0;
    h.Type("123").Run();
    WaitForNextKey(h);
    EXPECT_EQ(h.backend.presents, 4) << "before each key and after the last";
}

TEST(HeldOutput, EveryRefusedKeyBeepsButWaitsOnlyWhenNoTypedKeyFollows) {
    Harness h;
    h.backend.presents = 0;
    h.Type("ZZZZ");  // not digits of base 10
    h.backend.typed_ahead = 4;
    h.Run();
    WaitForNextKey(h);
    EXPECT_EQ(h.backend.sounds, 4);
    EXPECT_EQ(h.backend.delayed_ms, 70) << "only the last beep finds no key waiting";
    EXPECT_EQ(h.backend.presents, 1 + 1) << "with the last bell, and before the next key";
    EXPECT_EQ(h.Trimmed(25), "Illegal digit (Z); Allowed range for base 10 is 0 to 9");
}

TEST(HeldOutput, AQuitKeyBehindABacklogOfRefusedKeysActsAtOnce) {
    Harness h;
    for (int i = 0; i < 300; ++i) h.Type("g");
    h.Press(Ext(aF10, SHIFT_ALT));
    h.backend.typed_ahead = 301;
    h.Run();
    EXPECT_TRUE(h.Quit());
    EXPECT_EQ(h.backend.sounds, 300);
    EXPECT_EQ(h.backend.delayed_ms, 0);
}

TEST(HeldOutput, TheRepeatersRefusedKeysKeepTheirWaits) {
    Harness h;
    h.Press(Ext(sF6)).Type("5").Press(EnterPress()).Type("Z").Run();
    EXPECT_EQ(h.backend.sounds, 5);
    EXPECT_EQ(h.backend.delayed_ms, 5 * 70);
}

TEST(HeldOutput, ABellWithNoKeyWaitingShowsTheScreen) {
    Harness h;
    h.Type("Z").Run();
    h.backend.presents = 0;
    h.Type("Z").Run();
    EXPECT_EQ(h.backend.presents, 2) << "before the key, and with its bell";
}

}  // namespace
