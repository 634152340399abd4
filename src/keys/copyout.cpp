// Copying out: the current line's number to the clipboard, through the backend.
#include "keys/copyout.h"

#include <string>
#include <string_view>

#include "platform/backend.h"
#include "screen/refresh.h"
#include "screen/status.h"

// The message names where the copy went; with the longest number (base 2,
// a sign, 31 + 11 digits) it fits the message row.
void CopyOut(CALC_STATE& state) {
    const int l = state.line;
    std::string text;
    AppendNumberText(state.integ[l], state.fract[l], state.num_sign[l], state.base[l], state.num_case, text);
    const int base = state.base[l];
    switch (CurrentBackend().CopyToClipboard(text)) {
    case COPIED_TO_TMUX: ShowMessage("Copied %s (base %d) to tmux", std::string_view(text), base); return;
    case COPIED_TO_CLIPBOARD: ShowMessage("Copied %s (base %d) to the clipboard", std::string_view(text), base); return;
    case SENT_TO_TERMINAL: ShowMessage("Sent %s (base %d) to the terminal", std::string_view(text), base); return;
    case NO_CLIPBOARD: ShowMessage("No clipboard on this terminal"); return;
    }
}
