// The text of a paste kept in a fixed buffer, long blank runs dropped.
#include "platform/pastetext.h"

#include <algorithm>

namespace {

bool HasTextByte(const PASTE_TEXT& paste) {
    return std::any_of(paste.bytes.begin(), paste.bytes.begin() + paste.size, [](char c) { return !IsPasteBlank(c); });
}

void DropLeadingBlanks(PASTE_TEXT& paste) {
    auto end = paste.bytes.begin() + paste.size;
    auto first = std::find_if(paste.bytes.begin(), end, [](char c) { return !IsPasteBlank(c); });
    std::copy(first, end, paste.bytes.begin());
    paste.size = static_cast<uint8_t>(end - first);
}

}  // namespace

bool IsPasteBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

void KeepPasteByte(PASTE_TEXT& paste, char c) {
    if (paste.cut) return;
    if (IsPasteBlank(c)) {
        if (paste.size < PASTE_KEPT) paste.bytes[paste.size++] = c;
        else if (!paste.gap && HasTextByte(paste)) paste.gap = true;  // blanks before the text just go
        return;
    }
    // Blanks were dropped inside the text: it no longer stands as it was pasted.
    if (paste.gap) {
        paste.cut = true;
        return;
    }
    if (paste.size == PASTE_KEPT) DropLeadingBlanks(paste);
    if (paste.size < PASTE_KEPT) paste.bytes[paste.size++] = c;
    else paste.cut = true;
}

PASTE_TEXT KeptPaste(std::string_view text) {
    PASTE_TEXT paste;
    for (char c : text) KeepPasteByte(paste, c);
    return paste;
}
