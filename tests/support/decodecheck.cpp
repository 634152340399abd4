// Test-only check of the input decoder's contract over a byte stream.
#include "decodecheck.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace {

// Decodes one byte stream three times with fresh decoders (a byte per read, everything in one
// read, and a byte per read with the wait running out) and checks that every run gives the same
// results. Each decoder call is checked on its own as well, and the first breach ends the check
// with a text that locates it. A separate scanner then marks the bytes at which no key may end,
// and the keys of the first run are held against those marks. The scanner shares no state with the
// decoder, so a mistake in one shows up as a disagreement.
constexpr uint8_t ESC = 0x1B;
constexpr uint8_t BEL = 0x07;
constexpr std::string_view PASTE_END = "\x1b[201~";

// One result of the decoder, and the index of the last byte taken when it came.
struct OUTCOME {
    int16_t status;
    PC_KEY key;
    std::string paste;
    bool paste_cut;
    long last_byte;
    // last_byte stays out of the comparison; it serves to locate a report and to look up the
    // inside marks.
    bool operator==(const OUTCOME& o) const {
        return status == o.status && key == o.key && paste == o.paste && paste_cut == o.paste_cut;
    }
};

std::string Where(std::span<const uint8_t> bytes, long offset) {
    std::string out = "at byte " + std::to_string(offset) + " of";
    // Exactly a blank, two hex digits and the NUL.
    char hex[4];
    // Shows up to 8 bytes before offset and 16 from it on: offset 20 of 100 prints bytes 12 to 35.
    // An offset of -1, from a result that came before any byte was taken, starts at 0.
    for (long i = std::max(0L, offset - 8); i < static_cast<long>(bytes.size()) && i < offset + 16; ++i) {
        std::snprintf(hex, sizeof hex, " %02x", bytes[static_cast<size_t>(i)]);
        out += hex;
    }
    return out + ": ";
}

// Returns an empty text when the call kept the contract. Run relies on two of the cases: PARTIAL
// must have taken every byte and NONE is allowed only for an empty read, so leaving its inner loop
// on either means the read is used up.
std::string CheckCall(const DECODED& d, size_t given) {
    // The negative test comes first, because the cast would turn a negative count into a huge one.
    if (d.consumed < 0 || static_cast<size_t>(d.consumed) > given) {
        return "consumed " + std::to_string(d.consumed) + " of " + std::to_string(given) + " bytes\n";
    }
    switch (d.status) {
    case DECODE_NONE:
        return given == 0 ? "" : "NONE for bytes\n";
    case DECODE_PARTIAL:
        return static_cast<size_t>(d.consumed) == given ? "" : "PARTIAL left bytes untaken\n";
    case DECODE_DROPPED:
        return "";
    case DECODE_PASTE:
        return d.paste.size() <= PASTE_KEPT ? "" : "paste text over the kept length\n";
    case DECODE_KEY:
        if (IsValidKey(d.key)) return "";
        return "invalid key ch=" + std::to_string(d.key.ch) + " scan=" + std::to_string(d.key.scan) +
               " shift=" + std::to_string(d.key.shift) + " make=" + std::to_string(d.key.make) + "\n";
    default:
        return "status " + std::to_string(d.status) + "\n";
    }
}

// Decode bytes in reads of at most chunk bytes; the wait for more runs out
// after each read when wait_runs_out, unless the read ends with an ESC, and
// always at the end.
std::string Run(std::span<const uint8_t> bytes, const DECODER_PROFILE& profile, size_t chunk, bool wait_runs_out,
                std::vector<OUTCOME>& outcomes) {
    // One decoder lives through all reads, so a sequence split between two reads is continued and
    // not started again.
    KEY_DECODER decoder;
    size_t offset = 0;
    auto record = [&](const DECODED& d) {
        // The key is blanked for results other than keys, so leftover fields can't make two
        // outcomes differ. The offset has already moved past the bytes taken, hence the -1.
        OUTCOME o{d.status, d.status == DECODE_KEY ? d.key : PC_KEY{}, std::string(d.paste), d.paste_cut,
                  static_cast<long>(offset) - 1};
        outcomes.push_back(o);
    };
    while (offset < bytes.size()) {
        std::span<const uint8_t> read = bytes.subspan(offset, std::min(chunk, bytes.size() - offset));
        // After an ESC the wait really decides the meaning, a key alone or the start of a
        // sequence, so running it out there could rightly change the results.
        bool expired = wait_runs_out && read.back() != ESC;
        // One read can give several results. Once its bytes are used up the decoder is called
        // again with an empty read, until it reports PARTIAL or NONE.
        for (;;) {
            DECODED d = DecodeKey(decoder, read, expired ? ESC_TIMEOUT_MS : 0, profile);
            std::string failure = CheckCall(d, read.size());
            if (!failure.empty()) return Where(bytes, static_cast<long>(offset)) + failure;
            offset += static_cast<size_t>(d.consumed);
            read = read.subspan(static_cast<size_t>(d.consumed));
            if (d.status == DECODE_PARTIAL || d.status == DECODE_NONE) break;
            record(d);
        }
    }
    // The end: the wait runs out until nothing more comes of it.
    for (int calls = 0;; ++calls) {
        DECODED d = DecodeKey(decoder, {}, ESC_TIMEOUT_MS, profile);
        std::string failure = CheckCall(d, 0);
        if (!failure.empty()) return Where(bytes, static_cast<long>(offset)) + failure + " after the wait\n";
        if (d.status == DECODE_PARTIAL || d.status == DECODE_NONE) break;
        // Three results may still come out after the last byte; a fourth counts as a decoder that
        // never settles.
        if (calls > 2) return Where(bytes, static_cast<long>(offset)) + "results without end after the wait\n";
        record(d);
    }
    return "";
}

std::string Compare(std::span<const uint8_t> bytes, const std::vector<OUTCOME>& want,
                    const std::vector<OUTCOME>& got, const char* how) {
    // Runs to the longer of the two lists, so a missing or an extra result is a difference too.
    // With 3 wanted and 2 got, result 2 is reported at the wanted one's byte.
    for (size_t i = 0; i < want.size() || i < got.size(); ++i) {
        if (i < want.size() && i < got.size() && want[i] == got[i]) continue;
        long at = i < want.size() ? want[i].last_byte : got[i].last_byte;
        return Where(bytes, at) + "result " + std::to_string(i) + " differs " + how + "\n";
    }
    return "";
}

// The introducers of OSC, DCS, APC, PM and SOS, in that order.
bool IsStringStart(uint8_t b) { return b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X'; }

// Mark from..to (inclusive, clipped) as inside.
void Mark(std::vector<bool>& inside, size_t from, size_t to) {
    // The bound on size lets callers pass an end beyond the stream, as they do for unterminated
    // input.
    for (size_t i = from; i <= to && i < inside.size(); ++i) inside[i] = true;
}

// A string from its introducer at p: where scanning goes on.
size_t ScanString(std::span<const uint8_t> bytes, size_t p, std::vector<bool>& inside) {
    for (size_t k = p + 1; k < bytes.size(); ++k) {
        if (bytes[k] == BEL) {
            Mark(inside, p, k);
            return k + 1;
        }
        if (bytes[k] != ESC) continue;
        // ESC and a backslash are the two-byte string terminator; both belong to the string.
        if (k + 1 < bytes.size() && bytes[k + 1] == '\\') {
            Mark(inside, p, k + 1);
            return k + 2;
        }
        // The stream ends on an ESC that might have begun a terminator, so it is counted with the
        // string.
        if (k + 1 == bytes.size()) {
            Mark(inside, p, k);
            return k + 1;
        }
        Mark(inside, p, k - 1);
        return k;  // the ESC starts the next key
    }
    Mark(inside, p, bytes.size());
    return bytes.size();
}

// A CSI or SS3 sequence from its introducer at p: where scanning goes on.
size_t ScanSequence(std::span<const uint8_t> bytes, size_t p, TERM_FAMILY family, std::vector<bool>& inside) {
    uint8_t private_mark = 0, intermediate = 0;
    bool malformed = false;
    // The number of parameters, 0 while no parameter byte has been seen: "1;5" gives 2.
    long count = 0;
    long first_value = 0;
    bool in_sub = false;
    for (size_t k = p + 1; k < bytes.size(); ++k) {
        uint8_t b = bytes[k];
        bool final = b >= 0x40 && b <= 0x7E;
        if (k == p + 1 && b >= '<' && b <= '?') {
            private_mark = b;
        } else if (b >= 0x30 && b <= 0x3F) {
            // Either a parameter after an intermediate byte, or one of '<' to '?' anywhere but
            // right after the introducer.
            if (intermediate != 0 || b > ';') malformed = true;
            if (count == 0) count = 1;
            if (b == ':' && count == 1) in_sub = true;
            if (b == ';') ++count;
            // Builds only the first parameter and stops at a colon, so "200:5" still gives 200.
            // The cap keeps a long run of digits from overflowing.
            if (b <= '9' && count == 1 && !in_sub) first_value = std::min(first_value * 10 + (b - '0'), 100000L);
        } else if (b >= 0x20 && b <= 0x2F) {
            // With exactly one plain parameter, '$' ends the sequence like a final byte, as in ESC
            // [ 3 $. Elsewhere it is an ordinary intermediate.
            if (b == '$' && intermediate == 0 && private_mark == 0 && count == 1) final = true;
            else intermediate = b;
        } else if (!final) {
            Mark(inside, p, k - 1);
            return k;  // broken off: b starts the next key
        }
        if (!final) continue;
        // Marks up to the byte before the final one, since a key may end on the final byte. The
        // cases below mark it as well where no key may end there.
        Mark(inside, p, k - 1);
        bool bare = private_mark == 0 && intermediate == 0 && count == 0;
        // The special forms below exist only after '[', so an SS3 sequence is finished here.
        if (bytes[p] == 'O') return k + 1;
        if (bare && b == '[') {  // the Linux console's ESC [ [ letter
            inside[k] = true;
            if (k + 1 < bytes.size() && bytes[k + 1] >= 0x40 && bytes[k + 1] <= 0x7E) {
                // Only the letters A to E leave an unmarked byte for a key to end on; another
                // letter is part of the sequence but gives no key.
                if (bytes[k + 1] < 'A' || bytes[k + 1] > 'E') inside[k + 1] = true;
                return k + 2;
            }
            return k + 1;
        }
        if (bare && b == 'M' && family != FAMILY_ST) {  // a mouse report's three bytes (st: Ctrl+Delete)
            Mark(inside, k, k + 3);
            return std::min(k + 4, bytes.size());
        }
        // Only a plain ESC [ 200 ~ opens a paste; a second parameter, a mark or an intermediate
        // makes it an ordinary sequence.
        if (b == '~' && count == 1 && first_value == 200 && private_mark == 0 && intermediate == 0 && !malformed) {
            std::string_view rest(reinterpret_cast<const char*>(bytes.data()) + k + 1, bytes.size() - k - 1);
            size_t end = rest.find(PASTE_END);
            // The index of the terminator's last byte. In ESC [ 200 ~ a b the '~' is at k = 5 and
            // end is 2, so a terminator from 8 to 13 gives 5 + 2 + 6 = 13. Without a terminator
            // the paste takes the rest of the stream.
            size_t last = end == std::string_view::npos ? bytes.size() : k + end + PASTE_END.size();
            Mark(inside, k, last);
            return std::min(last + 1, bytes.size());
        }
        return k + 1;
    }
    Mark(inside, p, bytes.size());
    return bytes.size();
}

}  // namespace

// Walks from ESC to ESC and lets the scan functions mark and skip what follows. Each step moves i
// forward, even when a sequence is broken off, because the scanners return an index beyond the
// introducer's ESC.
std::vector<bool> InsideSequences(std::span<const uint8_t> bytes, TERM_FAMILY family) {
    std::vector<bool> inside(bytes.size(), false);
    size_t i = 0;
    while (i < bytes.size()) {
        if (bytes[i] != ESC || i + 1 == bytes.size()) {
            ++i;
            continue;
        }
        size_t j = i + 1;
        if (bytes[j] == ESC) {
            // ESC ESC: an Alt-prefixed sequence, else the first ESC is a key alone.
            if (j + 1 < bytes.size() && (bytes[j + 1] == '[' || bytes[j + 1] == 'O')) {
                i = ScanSequence(bytes, j + 1, family, inside);
            } else {
                // The second ESC is looked at again as a possible start of its own.
                i = j;
            }
        } else if (bytes[j] == '[' || bytes[j] == 'O') {
            i = ScanSequence(bytes, j, family, inside);
        } else if (IsStringStart(bytes[j])) {
            i = ScanString(bytes, j, inside);
        } else {
            i = j;  // an Alt key: what follows is scanned as usual
        }
    }
    return inside;
}

bool IsValidKey(const PC_KEY& key) {
    if ((key.shift & ~(SHIFT_LEFT | SHIFT_CTRL | SHIFT_ALT)) != 0) return false;
    if (key.ch == 0) return key.scan != 0 && key.make == key.scan;
    if (key.scan != 0) return false;
    // Character 13 may carry either of two make codes, which tells Enter from the M key; other
    // characters must have make 0.
    return key.make == 0 || (key.ch == 13 && (key.make == MAKE_ENTER || key.make == MAKE_M));
}

std::string CheckDecoding(std::span<const uint8_t> bytes, const DECODER_PROFILE& profile,
                          std::vector<PC_KEY>* keys) {
    std::vector<OUTCOME> single, whole, waited;
    std::string failure = Run(bytes, profile, 1, false, single);
    if (failure.empty()) failure = Run(bytes, profile, std::max<size_t>(bytes.size(), 1), false, whole);
    if (failure.empty()) failure = Compare(bytes, single, whole, "when the bytes come at once");
    if (failure.empty()) failure = Run(bytes, profile, 1, true, waited);
    if (failure.empty()) failure = Compare(bytes, single, waited, "when the wait runs out between bytes");
    if (!failure.empty()) return failure;
    // The three runs agree by now, so checking the keys of one of them is enough.
    std::vector<bool> inside = InsideSequences(bytes, profile.family);
    for (const OUTCOME& o : single) {
        if (o.status != DECODE_KEY) continue;
        // last_byte is -1 for a result that came before any byte was taken, and must not be used
        // as an index.
        if (o.last_byte >= 0 && inside[static_cast<size_t>(o.last_byte)]) {
            return Where(bytes, o.last_byte) + "a key from inside a sequence, string or paste\n";
        }
        // Keys that precede an offending one have already been appended when the check fails; a
        // failure in the runs leaves the list untouched.
        if (keys != nullptr) keys->push_back(o.key);
    }
    return "";
}
