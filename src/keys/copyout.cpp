// Copying out: the current line's number to the clipboard, through the backend.
#include "keys/copyout.h"

#include <string>
#include <string_view>

#include "platform/backend.h"
#include "screen/refresh.h"
#include "screen/status.h"

void CopyOut(CALC_STATE& state) {
    const int l = state.line;
    std::string text;
    AppendNumberText(state.integ[l], state.fract[l], state.num_sign[l], state.base[l], state.num_case, text);
    CurrentBackend().CopyToClipboard(text);
    ShowMessage("Copied %s (base %d)", std::string_view(text), static_cast<int>(state.base[l]));
}
