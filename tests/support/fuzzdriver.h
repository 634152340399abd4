// Whole-program fuzzing on the headless backend: keys chosen one at a time as
// the program asks for them, weighted toward editing and base keys, the
// prompts and the pager; every refresh checked; failing scripts minimised.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "number/state.h"
#include "platform/keyboard.h"

// Thrown by a chooser that has no choices left.
struct OUT_OF_CHOICES {};

// A source of choices: a seeded generator, or the bytes of a fuzzer input.
class CHOOSER {
public:
    virtual ~CHOOSER() = default;
    // A number in 0..n-1, for n from 1 up to 65536.
    virtual uint32_t Below(uint32_t n) = 0;
};

class SEEDED_CHOOSER final : public CHOOSER {
public:
    explicit SEEDED_CHOOSER(uint64_t seed) : state_(seed) {}
    uint32_t Below(uint32_t n) override;

private:
    uint64_t state_;
};

class BYTES_CHOOSER final : public CHOOSER {
public:
    explicit BYTES_CHOOSER(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint32_t Below(uint32_t n) override;  // one byte, or two when n > 256

private:
    std::span<const uint8_t> bytes_;
    size_t used_ = 0;
};

// Where the program waits for the key it asks for.
enum KEY_CONTEXT : int16_t { AT_MAIN, AT_BASE_PROMPT, AT_COUNT_PROMPT, AT_REPEAT_KEY, AT_PAGER, NUM_CONTEXTS };

// A power loop longer than this many multiplications, of a base that neither
// overflows nor settles early (between 0.5 and 2, but 1), takes far too long
// for a fuzzer: such calculations are not chosen (1.0000001 ^ 2147483647
// makes two billion multiplications).
constexpr int32_t POWER_LOOP_CAP = 1000;

// Whether "=" now would run such a power loop (POW or ROT only).
bool SlowCalculation(const CALC_STATE& state);

// The next key for the context, chosen from the whole key map; keys that
// would start a slow calculation are chosen again.
PC_KEY ChooseKey(CHOOSER& chooser, KEY_CONTEXT context, const CALC_STATE& state);

// Changes the state after start-up, before the first refresh: values that
// only long calculations reach, for example.
using SETUP = void (*)(CALC_STATE& state);

struct FUZZ_OPTIONS {
    long max_keys = 0;                       // keys to read; the chooser may run out first
    std::span<PC_KEY> record;                // the script of the run, as far as there is room
    std::atomic<long>* progress = nullptr;   // entries recorded so far, for a watchdog
    SETUP setup = nullptr;                   // applied at every start
    std::function<void()> on_wait = nullptr; // called whenever the program waits for a key
};

// In a recorded script: the next key was typed ahead, found by a poll of the
// keyboard while the program wrote to the type-ahead buffer.
constexpr PC_KEY TYPED_AHEAD{0xFF, 0xFF, 0xFF, 0xFF};

struct FUZZ_RESULT {
    long keys = 0;      // keys read from the chooser or the script
    long recorded = 0;  // entries of the record written: the keys and their TYPED_AHEAD marks
    long handled = 0;  // keys dispatched by the main loop, type-ahead included
    long quits = 0;    // Alt-F10, each followed by a fresh start
    long contexts[NUM_CONTEXTS] = {};
    std::string failure;  // the first failed check; empty when all held
};

// Run the calculator from start-up on chosen keys. After every refresh the
// invariants and the screen frame are checked, after a quit the empty
// screen; the run stops at the first failure. A quit starts the program anew.
FUZZ_RESULT FuzzRun(CHOOSER& chooser, const FUZZ_OPTIONS& options);
// The same run on a fixed key script.
FUZZ_RESULT Replay(std::span<const PC_KEY> keys, SETUP setup = nullptr);

// Drop keys from a failing script as long as `fails` still holds, trying at
// most `attempts` candidates; returns the shortest script found.
std::vector<PC_KEY> Minimise(std::vector<PC_KEY> keys, const std::function<bool(std::span<const PC_KEY>)>& fails,
                             int attempts);

// The keys as C++ for a regression test: "Ext(F5), Key('1'), EnterPress()".
std::string KeysAsCode(std::span<const PC_KEY> keys);
