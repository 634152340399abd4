// A window too small for the screen: only the quit keys work, wherever the
// program waits (the main loop, the prompts, the help pages), and they end
// it; every other key typed meanwhile is dropped unseen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "platform/keyboard.h"

namespace {

struct PLACE {
    const char* label;
    std::vector<PC_KEY> keys;  // what opens it
};

const PLACE PLACES[] = {
    {"the main loop", {}},
    {"the F5 prompt", {Ext(F5)}},
    {"the Ctrl-F5 prompt", {Ext(cF5)}},
    {"the repeat count", {Ext(sF6)}},
    {"the key to repeat", {Ext(sF6), Key('3'), EnterPress()}},
    {"the help", {Ext(F1)}},
    {"the second help page", {Ext(F1), Ext(PgDn)}},
};

struct QUIT_FORM {
    const char* label;
    std::vector<PC_KEY> keys;
};

const QUIT_FORM QUIT_FORMS[] = {
    {"Alt-F10", {Ext(aF10, SHIFT_ALT)}},
    {"Esc F10", {Key('\x1b'), Ext(F10)}},
    {"Esc s F10", {Key('\x1b'), Key('s'), Ext(F10)}},
    {"Esc Esc 0", {Key('\x1b'), Key('\x1b'), Key('0')}},
};

TEST(SmallWindow, OnlyTheQuitKeysWorkWhereverTheProgramWaits) {
    for (const PLACE& place : PLACES) {
        for (const QUIT_FORM& form : QUIT_FORMS) {
            SCOPED_TRACE(std::string(place.label) + ", " + form.label);
            Harness h;
            h.Type("12");
            for (const PC_KEY& key : place.keys) h.Press(key);
            h.backend.small_from = static_cast<int>(h.backend.keys.size());
            h.Press({Ext(F9), Key('\x1b'), Key('0'), Key('7'), Key('\r')});  // nothing of these acts
            for (const PC_KEY& key : form.keys) h.Press(key);
            h.backend.small_to = static_cast<int>(h.backend.keys.size());
            h.Type("5");
            h.Run();
            EXPECT_TRUE(InputEnded()) << "the program ends";
            EXPECT_EQ(h.backend.keys.size(), 1u) << "nothing is read after the quit key";
            EXPECT_EQ(h.state.integ[OP_1], 12);
            EXPECT_EQ(h.state.base[OP_1], 10);
        }
    }
}

TEST(SmallWindow, KeysActAgainOnceTheWindowIsLargeEnough) {
    Harness h;
    h.Type("12");
    h.backend.small_from = 2;
    h.Press({Ext(F9), Key('\x1b'), Key('\x1b')});
    h.backend.small_to = 5;
    h.Type("07").Run();  // the Escs typed meanwhile are no prefix for the 0
    EXPECT_FALSE(InputEnded());
    EXPECT_EQ(h.state.integ[OP_1], 1207);
}

}  // namespace
