// The cells that many keys write: the message row, the "=" cell and the
// operator cell; the beep, and the refusal to edit the result line.
#pragma once

#include <string_view>

#include "number/state.h"
#include "platform/console.h"
#include "screen/layout.h"

// Blank the message row; the cursor stays at its start.
void ClearMessage();
// Whether the message row shows nothing.
bool MessageRowBlank();
// Blank the message row and write the message there (Print's formats).
template <class... ARGS>
void ShowMessage(std::string_view format, const ARGS&... args) {
    ClearMessage();
    Print(format, args...);
}

void ShowEqualSign();
// Blank the "=" cell and forget that it shows.
void EraseEqualSign(CALC_STATE& state);
void ShowOperator(char glyph);  // code page 437

void Beep();
// Say that the result line may not be edited, and beep.
void RefuseResultEdit();
// On the result line, refuse the edit and give true; elsewhere false.
bool RefusedOnResultLine(const CALC_STATE& state);
