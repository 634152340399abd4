// Key repetition through the type-ahead buffer.
#pragma once

#include <cstdint>

void RepeatKey();
void CallKbwriteService(uint8_t cl, uint8_t ch);
