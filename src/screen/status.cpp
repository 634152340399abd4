// The message row, the "=" cell, the operator cell, the beep.
#include "screen/status.h"

#include "platform/keyboard.h"
#include "platform/speaker.h"

void ClearMessage() {
    GotoXY(1, MESSAGE_ROW);
    ClrEol();
}

bool MessageRowBlank() {
    for (int x = 1; x <= SCREEN_COLS; ++x) {
        if (CellAt(x, MESSAGE_ROW).ch != ' ') return false;
    }
    return true;
}

void ShowEqualSign() {
    GotoXY(EQUAL_X, EQUAL_Y);
    Print("=");
}

void EraseEqualSign(CALC_STATE& state) {
    GotoXY(EQUAL_X, EQUAL_Y);
    Print(" ");
    ClearFlag(state, OP_1, EQUAL_SIGN_DISPLAY);
}

void ShowOperator(char glyph) {
    GotoXY(OPERATOR_X, OPERATOR_Y);
    Print("%c", glyph);
}

// The tone lasts its 70 ms only when no typed key waits: a backlog of
// refused keys goes at the speed of the keys, so that a quit key typed behind
// it acts at once.
void Beep() {
    Sound(200);
    if (!TypedKeysWaiting()) Delay(70);
    NoSound();
}

void RefuseResultEdit() {
    ShowMessage("Result line may not be edited");
    Beep();
}

bool RefusedOnResultLine(const CALC_STATE& state) {
    if (state.line != RES) return false;
    RefuseResultEdit();
    return true;
}
