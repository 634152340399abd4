// BIOS services: the 15-key type-ahead buffer and the cursor shape.
#include "platform/bios.h"

#include <array>

#include "platform/backend.h"

namespace {

std::array<PC_KEY, TYPEAHEAD_SIZE> ring;
int head = 0;
int count = 0;

bool Push(const PC_KEY& key) {
    if (count == TYPEAHEAD_SIZE) return false;
    ring[(head + count) % TYPEAHEAD_SIZE] = key;
    ++count;
    return true;
}

}  // namespace

int KbWrite(uint8_t character, uint8_t scan) {
    // Keys typed before this write stay ahead of it.
    PC_KEY typed{};
    while (count < TYPEAHEAD_SIZE && PollTypedKey(typed)) Push(typed);
    return Push(PC_KEY{character, scan, 0, scan}) ? 0 : 1;
}

bool TypeAheadPop(PC_KEY& key) {
    if (count == 0) return false;
    key = ring[head];
    head = (head + 1) % TYPEAHEAD_SIZE;
    --count;
    return true;
}

int TypeAheadCount() { return count; }

void TypeAheadClear() {
    head = 0;
    count = 0;
}

void SetCursorShape(int first_line, int last_line) { CurrentBackend().SetCursorShape(first_line, last_line); }
