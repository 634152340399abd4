// The text of a paste as the keyboard keeps it: enough of it to apply the
// paste rule (at most PASTE_KEPT characters once blanks are trimmed) in a
// fixed buffer, however long the paste.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr size_t PASTE_KEPT = 100;  // characters of a trimmed paste, at most

struct PASTE_TEXT {
    std::array<char, PASTE_KEPT> bytes{};
    uint8_t size = 0;
    bool cut = false;  // the paste's trimmed text is longer than PASTE_KEPT (or broken by dropped blanks)
    bool gap = false;  // a blank after the first other byte was dropped for lack of room
    std::string_view Text() const { return std::string_view(bytes.data(), size); }
};

// The blanks a paste is trimmed of: space, tab, line feed, vertical tab,
// form feed, carriage return.
bool IsPasteBlank(char c);

// Add the next byte of a paste. Blanks that do not fit are dropped (after
// the text they would be trimmed; before it, blanks make room for it), so
// that the text is cut only when its trimmed length is over PASTE_KEPT.
void KeepPasteByte(PASTE_TEXT& paste, char c);
PASTE_TEXT KeptPaste(std::string_view text);
