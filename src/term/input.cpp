// The terminal's input: reading its bytes (waiting up to a deadline, or
// for a signal), decoding them into keys and logging each to the key log.
#include "term/input.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <span>
#include <vector>

#include "term/clock.h"
#include "term/keydecode.h"
#include "term/keylog.h"
#include "term/signals.h"
#include "term/vtkeymap.h"

namespace {

struct INPUT {
    DECODER_PROFILE profile{};
    std::array<FKEY_STRING, MAX_FKEY_STRINGS> fkeys{};  // profile.fkeys
    std::vector<uint8_t> bytes;  // read, not yet decoded
    KEY_DECODER decoder;
    int64_t dry_us = -1;  // when a read last emptied the terminal's input; -1 = not since
    int64_t last_byte_ms = 0;  // when the last bytes came
    bool gone = false;  // the terminal has gone away: nothing more comes
};

INPUT input;

// Read input that comes before the monotonic clock reaches deadline; a
// signal does not cut the wait short. False when nothing came in time.
bool ReadInputUntil(int64_t deadline) {
    for (;;) {
        int64_t left = std::max<int64_t>(deadline - MonotonicMs(), 0);
        if (ReadInput(static_cast<int>(left))) return true;
        if (left == 0 || input.gone) return false;
    }
}

}  // namespace

void InputOpen(bool utf8, std::string_view term) {
    input.profile = DECODER_PROFILE{utf8, FamilyOfTerm(term)};
    int fkey_count = ReadConsoleFKeys(STDIN_FILENO, input.fkeys);
    input.profile.fkeys = std::span<const FKEY_STRING>(input.fkeys.data(), static_cast<size_t>(fkey_count));
}

bool InputBuffered() { return !input.bytes.empty(); }

// A read that did not fill its buffer a moment ago has emptied the terminal already.
bool TerminalHasInput() {
    constexpr int64_t FRESH_US = 1000;
    if (input.dry_us >= 0 && MonotonicUs() - input.dry_us < FRESH_US) return false;
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    return poll(&fd, 1, 0) > 0;
}

bool InputGone() { return input.gone; }

bool ReadInput(int timeout_ms) {
    if (input.gone) return false;
    std::array<pollfd, 2> fds = {pollfd{STDIN_FILENO, POLLIN, 0}, pollfd{SignalWakeDescriptor(), POLLIN, 0}};
    int ready = poll(fds.data(), fds.size(), timeout_ms);
    if (ready <= 0) return false;
    if (fds[1].revents & POLLIN) DrainSignalWake();
    if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) return false;
    std::array<uint8_t, 256> chunk;
    ssize_t n = read(STDIN_FILENO, chunk.data(), chunk.size());
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        input.gone = true;  // nothing more can be typed or shown
        return false;
    }
    if (n <= 0) return false;
    input.bytes.insert(input.bytes.end(), chunk.begin(), chunk.begin() + n);
    input.dry_us = static_cast<size_t>(n) < chunk.size() ? MonotonicUs() : -1;
    input.last_byte_ms = MonotonicMs();
    return true;
}

namespace {

// The next key from the bytes read so far, reading more as they are needed;
// waits for the terminal only with before_wait, and only until deadline_ms
// of the monotonic clock (NO_DEADLINE: however long).
bool NextKey(TYPED_KEY& key, void (*before_wait)(), int64_t deadline_ms) {
    int64_t quiet_ms = 0;
    for (;;) {
        DECODED decoded = DecodeKey(input.decoder, input.bytes, quiet_ms, input.profile);
        quiet_ms = 0;
        LogKey(std::span<const uint8_t>(input.bytes.data(), static_cast<size_t>(decoded.consumed)), decoded);
        input.bytes.erase(input.bytes.begin(), input.bytes.begin() + decoded.consumed);
        if (decoded.status == DECODE_KEY) {
            key = TYPED_KEY{decoded.key, {}, decoded.after_esc};
            return true;
        }
        if (decoded.status == DECODE_PASTE) {  // one key, with its text
            key = TYPED_KEY{PC_KEY{0, SCAN_PASTE, 0, 0}, input.decoder.paste};
            return true;
        }
        if (decoded.status != DECODE_NONE && decoded.status != DECODE_PARTIAL) continue;
        // Every byte read so far is taken.
        int limit = DecoderQuietLimitMs(input.decoder);
        if (limit == ESC_TIMEOUT_MS) {  // the rest of a key comes at once or not at all
            if (!ReadInputUntil(MonotonicMs() + ESC_TIMEOUT_MS)) quiet_ms = ESC_TIMEOUT_MS;
            continue;
        }
        // A paste or string ends after its quiet, once the terminal has
        // been asked whether more came meanwhile.
        int64_t left = limit < 0 ? -1 : input.last_byte_ms + limit - MonotonicMs();
        if (limit >= 0 && left <= 0) {
            if (!ReadInput(0)) quiet_ms = limit;
            continue;
        }
        if (before_wait == nullptr) return false;
        if (deadline_ms != NO_DEADLINE) {
            int64_t until_deadline = std::max<int64_t>(deadline_ms - MonotonicMs(), 0);
            left = left < 0 ? until_deadline : std::min(left, until_deadline);
        }
        before_wait();
        if (ReadInput(static_cast<int>(left))) continue;
        if (limit < 0 || MonotonicMs() < input.last_byte_ms + limit) return false;  // a signal
    }
}

}  // namespace

bool PollTerminalKey(TYPED_KEY& key) { return NextKey(key, nullptr, NO_DEADLINE); }

bool WaitTerminalKey(TYPED_KEY& key, void (*before_wait)(), int64_t deadline_ms) {
    return NextKey(key, before_wait, deadline_ms);
}
