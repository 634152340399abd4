// The main loop, the two key dispatch tables, Alt-F10.
#include "tervan.h"

#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "keys/bases.h"
#include "keys/copyout.h"
#include "keys/edit.h"
#include "keys/operators.h"
#include "keys/paste.h"
#include "keys/toggles.h"
#include "number/opertable.h"
#include "oneshot.h"
#include "options.h"
#include "platform/backend.h"
#include "platform/console.h"
#include "platform/escprefix.h"
#include "platform/keyboard.h"
#include "term/terminal.h"
#include "screen/mainscreen.h"
#include "screen/refresh.h"
#include "screen/status.h"
#include "text.h"

namespace {

// Letters up to Z pass in both cases, with no look at the state, so a letter goes to DigitEntry
// whatever base is set.
bool IsDigitKey(uint8_t b) {
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

char EqualSignStatus(const CALC_STATE& state) { return HasFlag(state, OP_1, EQUAL_SIGN_DISPLAY) ? 1 : 0; }

// The message row says that the Esc prefix waits.
bool esc_message_shown = false;

}  // namespace

// The switch comes first, so a byte named there never reaches the operator table, and an operator
// key wins over a digit. A null result makes HandleKey drop the key.
HANDLER ByteHandler(uint8_t main_byte) {
    switch (main_byte) {
    case BACKSPACE_CHAR: return BackspaceKey;
    case TAB_CHAR: case '.': return SwitchField;
    case ENTER_CHAR: return EnterKey;  // also Ctrl-M, the Ctrl byte of MUL
    case '=': return CalculateKey;
    case CTRL_C: case CTRL_Q: case CTRL_X: return QuitHint;
    case CTRL_Y: return CopyOut;
    default: break;
    }
    if (OperatorOfKey(static_cast<char>(main_byte)) != nullptr) return OperatorKey;
    return IsDigitKey(main_byte) ? DigitEntry : nullptr;
}

HANDLER ScanHandler(int16_t aux_byte) {
    switch (aux_byte) {
    case F1: return HelpKey;
    case F2: return BinCur;
    case F3: return CopyResult;
    case F4: return CaseDisp;
    case F5: return ChngBasCur;
    case F6: return ToggleSign;
    case F7: return RotBDHCur;
    case F8: return HexCur;
    case F9: return ClrCur;
    case F10: return DecCur;
    case Home: return HomeKey;
    case UpArr: return UpKey;
    case LtArr: return LeftKey;
    case RtArr: return RightKey;
    case End: return EndKey;
    case DnArr: return DownKey;
    case Ins: return InsKey;
    case Del: return DelKey;
    case cIns: return CopyOut;
    case sF2: return BinAll;
    case sF3: return CopyOther;
    case sF4: return CoorDisp;
    case sF5: return ChngBasAll;
    case sF6: return RepeatCmd;
    case sF7: return RotBDHAll;
    case sF8: return HexAll;
    case sF9: return ClrAll;
    case sF10: return DecAll;
    case cF3: return CopyAndCalculate;
    case cF4: return SignDisp;
    case cF5: return AltrBasCur;
    case cF7: return RotFulCur;
    case aF5: return AltrBasAll;
    case aF7: return RotFulAll;
    case aF10: return Quit;
    case alt1: return InvertKey;
    default: return nullptr;
    }
}

void StartUp(CALC_STATE& state) {
    esc_message_shown = false;
    InitState(state);
    DrawScreen(state.operation, EqualSignStatus(state));
    SetFlag(state, OP_1, OVERWRITE);
}

namespace {

// Act on a key, the Esc prefix applied: its handler gets the state with the
// key in it; a paste's handler gets its text too.
void Dispatch(CALC_STATE& state, const PC_KEY& key, const PASTE_TEXT& paste) {
    state.main_byte = key.ch;
    if (key.ch == 0) state.aux_byte = key.scan;
    state.key_shift = key.shift;
    state.key_make = key.make;
    if (IsPasteKey(key)) {
        PasteKey(state, paste);
        return;
    }
    HANDLER handler = key.ch == 0 ? ScanHandler(key.scan) : ByteHandler(key.ch);
    if (handler != nullptr) handler(state);
}

// The next key; while the Esc prefix waits, no longer than its second, at
// the end of which it is over and its message goes: false.
bool NextKey(TYPED_KEY& typed) {
    const ESC_PREFIX* waiting = WaitingEscPrefix();
    if (waiting == nullptr) {
        typed = ReadKey();
        return true;
    }
    if (ReadKeyBefore(EscPrefixEndMs(*waiting), typed)) return true;
    EndEscPrefix();
    if (esc_message_shown) ClearMessage();
    esc_message_shown = false;
    return false;
}

}  // namespace

// Escs with a job of their own (leaving the help or a prompt, cancelling a
// calculation) start the prefix too: its message shows where the message
// row is left blank ("Calculation cancelled" stays).
void HandleKey(CALC_STATE& state) {
    TYPED_KEY typed{};
    if (!NextKey(typed) || InputEnded()) return;
    ClearMessage();
    esc_message_shown = false;
    PREFIXED prefixed = ApplyMainEscPrefix(typed);
    if (!prefixed.taken) Dispatch(state, prefixed.key, typed.paste);
    const ESC_PREFIX* waiting = WaitingEscPrefix();
    if (waiting == nullptr || !MessageRowBlank()) return;
    ShowMessage(EscPrefixMessage(*waiting));
    esc_message_shown = true;
}

void MainLoop(CALC_STATE& state, const LOOP_HOOK& after_refresh) {
    // QUIT is tested before the refresh, so after Alt-F10 no line is drawn again on the screen
    // that Quit has cleared.
    while (!HasFlag(state, OP_1, QUIT)) {
        RefreshLines(state);
        if (after_refresh && !after_refresh(state)) return;
        HandleKey(state);
        // Without this test the loop would go on for ever at the end of input, as HandleKey then
        // returns at once and QUIT stays unset.
        if (InputEnded()) return;
    }
}

void QuitHint(CALC_STATE&) { ShowMessage(QUIT_HINT); }

// Only marks the end: MainLoop returns on the flag, and TervanMain can then close the terminal.
void Quit(CALC_STATE& state) {
    ClrScr();
    SetFlag(state, OP_1, QUIT);
}

namespace {

// Print text on standard output: status 0, or 1 with a message when it
// cannot be written (a full disk, a closed output).
int PrintOrFail(const char* text, const char* what) {
    const int error = WriteOutput(STDOUT_FILENO, text);
    if (error == 0) return 0;
    std::fprintf(stderr, "tervan: cannot write %s: %s\n", what, std::strerror(error));
    return 1;
}

}  // namespace

int TervanMain(int argc, char** argv) {
    const OPTIONS options = ParseOptions(argc, argv);
    switch (options.action) {
    case SHOW_HELP:
        return PrintOrFail(HELP, "the help");
    case SHOW_VERSION:
        return PrintOrFail(VERSION, "the version");
    case USAGE_ERROR:
        std::fprintf(stderr, "tervan: %s\n", options.error.c_str());
        std::fputs(USAGE, stderr);
        return 2;
    case EVALUATE: {
        std::setlocale(LC_CTYPE, "");
        const EVAL_OPTIONS eval{options.lower ? LOWER : UPPER, LocaleIsUtf8()};
        return RunOneShot(options.expressions, eval, stdin, stdout, stderr);
    }
    default:
        break;
    }
    std::string error;
    if (!TerminalOpen(error)) {
        std::fprintf(stderr, "tervan: %s\n", error.c_str());
        return 1;
    }
    SetBackend(&TerminalBackend());
    PlatformReset();
    CALC_STATE state;
    StartUp(state);
    MainLoop(state);
    // The loop ends at Alt-F10 (a quit key in a too small window too), or
    // when the terminal has gone away.
    const bool gone = TerminalGone();
    TerminalClose();
    return gone ? 1 : 0;
}
