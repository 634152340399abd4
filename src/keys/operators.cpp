// Operator and calculation keys: operators, "=", Enter, copies, sign, 1/x.
// The lines themselves are redrawn from their values by the next refresh.
#include "keys/operators.h"

#include <chrono>

#include "arith/power.h"
#include "number/opertable.h"
#include "platform/backend.h"
#include "platform/keyboard.h"
#include "screen/errors.h"
#include "screen/status.h"

namespace {

// The "=" key's character and scan code, as ctrl-F3 queues it.
constexpr uint8_t EQUAL_CHAR = '=';
constexpr uint8_t EQUAL_SCAN = 0x0D;

std::chrono::milliseconds notice_delay{500};

// The calculation running: when it began, and whether its notice shows.
struct RUNNING {
    int64_t start_ms = 0;
    bool notice_shown = false;
};
RUNNING running;

// Called now and then by a long power: a window change is drawn at once;
// once the calculation has taken a while, say so, since the screen is
// otherwise only redrawn at the next key.
// From then on Esc or Ctrl-C stops it; keys typed before the notice, and
// others typed after it, wait for their turn.
bool OnCalculationProgress() {
    CurrentBackend().ShowWindowChange();
    if (running.notice_shown) return TakeCancelKey();
    if (CurrentBackend().NowMs() - running.start_ms < notice_delay.count()) return false;
    running.notice_shown = true;
    HoldTypedKeys();
    ShowMessage("Calculating... (Esc cancels)");
    CurrentBackend().Present();
    return false;
}

// Show "=", then FinallyCalculate on the state's lines, with the notice
// while it runs long; the notice is gone again when this returns.
ERROR Calculate(CALC_STATE& state) {
    ShowEqualSign();
    running = RUNNING{CurrentBackend().NowMs(), false};
    SetProgressHook(OnCalculationProgress);
    ERROR error_code = FinallyCalculate(state.integ, state.fract, state.num_sign, state.operation);
    SetProgressHook(nullptr);
    if (running.notice_shown) ClearMessage();
    return error_code;
}

// Put the value of line `from` into the current line, sign excepted.
void CopyIntoCurrent(CALC_STATE& state, int from) {
    int l = state.line;
    state.integ[l] = state.integ[from];
    state.fract[l] = state.fract[from];
    SetAnchor(state, l);
    ForgetInverse(state, l);
    EraseEqualSign(state);
}

int OtherOperand(int l) { return l == OP_1 ? OP_2 : OP_1; }

}  // namespace

void SetCalculatingNoticeDelay(std::chrono::milliseconds delay) { notice_delay = delay; }

void ChangeOperator(char key, OPER* p_operation, LINE* p_line) {
    if (const OPERATOR_ROW* row = OperatorOfKey(key); row != nullptr) {
        ShowOperator(row->glyph);
        *p_operation = row->operation;
    }
    if (*p_line != RES) *p_line = static_cast<LINE>(OtherOperand(*p_line));
}

void OperatorKey(CALC_STATE& state) {
    EraseEqualSign(state);
    ChangeOperator(static_cast<char>(state.main_byte), &state.operation, &state.line);
}

void EnterKey(CALC_STATE& state) {
    // Enter and Ctrl-M give the same character; the physical key tells them apart.
    if (state.key_make == MAKE_M) {
        OperatorKey(state);
    } else {
        CalculateKey(state);
    }
}

void CalculateKey(CALC_STATE& state) {
    SetFlag(state, OP_1, EQUAL_SIGN_DISPLAY);
    ERROR error_code = Calculate(state);
    if (error_code == CALCULATION_CANCELLED) {
        // Nothing was calculated: the lines stay as they were.
        EraseEqualSign(state);
        ShowMessage("Calculation cancelled");
        return;
    }
    if (error_code != OK) {
        HandleError(error_code, state.base[RES], static_cast<char>(state.main_byte), nullptr);
        EraseEqualSign(state);
    } else {
        ForgetInverse(state, RES);
    }
    SetFlag(state, RES, RETURN_TO_ANCHOR);
}

void CopyResult(CALC_STATE& state) {
    if (RefusedOnResultLine(state)) return;
    CopyIntoCurrent(state, RES);
}

void CopyOther(CALC_STATE& state) {
    if (RefusedOnResultLine(state)) return;
    CopyIntoCurrent(state, OtherOperand(state.line));
}

void CopyAndCalculate(CALC_STATE& state) {
    if (RefusedOnResultLine(state)) return;
    CopyIntoCurrent(state, RES);
    // The "=" is the next key, ahead of any waiting (a repetition's next
    // ctrl-F3 too, which so copies this result): the next pass refreshes,
    // then calculates.
    FeedNextKey(PC_KEY{EQUAL_CHAR, EQUAL_SCAN, 0, EQUAL_SCAN});
}

void ToggleSign(CALC_STATE& state) {
    int l = state.line;
    if (l == RES) {
        RefuseResultEdit();
    } else {
        state.num_sign[l] = Negated(state.num_sign[l]);
    }
    EraseEqualSign(state);
}

void InvertKey(CALC_STATE& state) {
    int l = state.line;
    // A zero value cannot be inverted, so zero in both parts means nothing to undo.
    if (state.inv_integ[l] != 0 || state.inv_fract[l] != 0) {
        state.integ[l] = state.inv_integ[l];
        state.fract[l] = state.inv_fract[l];
        SetAnchor(state, l);
        ForgetInverse(state, l);
        EraseEqualSign(state);
        return;
    }
    state.inv_integ[l] = state.integ[l];
    state.inv_fract[l] = state.fract[l];
    ERROR error_code = Inverse(&state.integ[l], &state.fract[l]);
    if (error_code != OK) {
        ForgetInverse(state, l);
        HandleError(error_code, state.base[l], static_cast<char>(state.main_byte), nullptr);
        return;
    }
    SetAnchor(state, l);
    EraseEqualSign(state);
}
