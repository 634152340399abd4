// Test harness: runs the whole calculator on the headless backend.
#include "harness.h"

#include "platform/bios.h"
#include "platform/console.h"
#include "term/cp437.h"
#include "screen/refresh.h"
#include "tervan.h"

// The cast keeps characters above 0x7F as byte values 128..255 where char is signed.
PC_KEY Key(char c) { return PC_KEY{static_cast<uint8_t>(c), 0, 0, 0}; }
// A zero ch marks the key as extended; the scan code, cut to 8 bits, doubles as the make code.
PC_KEY Ext(int scan, uint8_t shift) { return PC_KEY{0, static_cast<uint8_t>(scan), shift, static_cast<uint8_t>(scan)}; }
PC_KEY EnterPress() { return PC_KEY{13, 0, 0, MAKE_ENTER}; }

namespace {

std::string RightTrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

std::string Cp437ToUtf8(std::string_view bytes) {
    std::string out;
    for (char c : bytes) AppendCp437Utf8(out, static_cast<uint8_t>(c));
    return out;
}

Harness::Harness() {
    // Installed first, so that the start-up below already runs against this backend.
    SetBackend(&backend);
    PlatformReset();
    StartUp(state);
}

// The backend is a member and dies with the harness, so the global pointer to it must be cleared.
Harness::~Harness() { SetBackend(nullptr); }

Harness& Harness::Type(std::string_view text) {
    for (char c : text) backend.keys.push_back(Key(c));
    return *this;
}

Harness& Harness::Press(PC_KEY key) {
    backend.keys.push_back(key);
    return *this;
}

Harness& Harness::Press(std::initializer_list<PC_KEY> keys) {
    for (const PC_KEY& key : keys) backend.keys.push_back(key);
    return *this;
}

Harness& Harness::Paste(std::string_view text) {
    // One marker key goes in per pasted text, keeping the two queues in step.
    backend.keys.push_back(PC_KEY{0, SCAN_PASTE, 0, 0});
    backend.pastes.emplace_back(text);
    return *this;
}

Harness& Harness::Run() {
    // A script that ended inside a prompt or the pager ends the loop there;
    // keys queued since then go on from the main loop.
    backend.input_ended = false;
    MainLoop(state, [this](const CALC_STATE& refreshed) {
        if (after_refresh) after_refresh(refreshed);
        // Tested after the callback, so keys that after_refresh queues still keep the loop going.
        return !backend.keys.empty() || KeysWaiting() || (!keep_esc_prefix && WaitingEscPrefix() != nullptr);
    });
    return *this;
}

std::string Harness::RawRow(int y) const {
    std::string row;
    for (int x = 1; x <= SCREEN_COLS; ++x) row += static_cast<char>(CellAt(x, y).ch);
    return row;
}

// Characters outside ASCII take several bytes here, so a byte offset is no screen column; RawRow
// keeps column x at index x - 1.
std::string Harness::Row(int y) const { return Cp437ToUtf8(RawRow(y)); }

std::string Harness::Trimmed(int y) const { return RightTrim(Row(y)); }

std::string Harness::Dump() const {
    std::string out;
    for (int y = 1; y <= SCREEN_ROWS; ++y) {
        out += Trimmed(y);
        if (y < SCREEN_ROWS) out += '\n';
    }
    return out;
}
