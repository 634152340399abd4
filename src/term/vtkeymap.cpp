// The Linux console's function-key strings, read with its KDGKBENT and
// KDGKBSENT ioctls at start-up.
#include "term/vtkeymap.h"

#include <linux/kd.h>
#include <linux/keyboard.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr unsigned char F1_KEYCODE = 59;  // F1..F10 are keycodes 59..68

// A modifier table of the console's keymap and the key map's modifiers it stands for.
struct MODIFIER_TABLE {
    unsigned char table;
    uint8_t mods;
};

// Plain first: where two tables send the same bytes, the earlier one is what arrives.
constexpr std::array<MODIFIER_TABLE, 6> TABLES = {{
    {0, 0},
    {1 << KG_SHIFT, FKEY_SHIFT},
    {1 << KG_CTRL, FKEY_CTRL},
    {1 << KG_ALT, FKEY_ALT},
    {(1 << KG_CTRL) | (1 << KG_SHIFT), FKEY_CTRL | FKEY_SHIFT},
    {(1 << KG_ALT) | (1 << KG_SHIFT), FKEY_ALT | FKEY_SHIFT},
}};

// The string of function keysym func, when it has one that fits.
bool ReadString(int fd, unsigned char func, FKEY_STRING& key) {
    kbsentry entry{};
    entry.kb_func = func;
    if (ioctl(fd, KDGKBSENT, &entry) != 0) return false;
    const char* text = reinterpret_cast<const char*>(entry.kb_string);
    size_t length = strnlen(text, sizeof entry.kb_string);
    if (length == 0 || length > key.bytes.size()) return false;
    std::memcpy(key.bytes.data(), text, length);
    key.length = static_cast<uint8_t>(length);
    return true;
}

bool SameBytes(const FKEY_STRING& a, const FKEY_STRING& b) {
    return a.length == b.length && std::equal(a.bytes.begin(), a.bytes.begin() + a.length, b.bytes.begin());
}

}  // namespace

int ReadConsoleFKeys(int fd, std::span<FKEY_STRING> table) {
    char type = 0;
    if (ioctl(fd, KDGKBTYPE, &type) != 0) return 0;
    size_t count = 0;
    for (const MODIFIER_TABLE& modifier : TABLES) {
        for (int n = 0; n < 10 && count < table.size(); ++n) {
            kbentry entry{modifier.table, static_cast<unsigned char>(F1_KEYCODE + n), 0};
            if (ioctl(fd, KDGKBENT, &entry) != 0 || KTYP(entry.kb_value) != KT_FN) continue;
            FKEY_STRING key{static_cast<uint8_t>(n), modifier.mods, 0, {}};
            if (!ReadString(fd, static_cast<unsigned char>(KVAL(entry.kb_value)), key)) continue;
            auto known = table.first(count);
            if (std::any_of(known.begin(), known.end(), [&](const FKEY_STRING& k) { return SameBytes(k, key); })) continue;
            table[count++] = key;
        }
    }
    return static_cast<int>(count);
}
