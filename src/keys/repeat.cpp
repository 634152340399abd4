// Key repetition through the type-ahead buffer.
#include "keys/repeat.h"

void RepeatKey() {}
void CallKbwriteService(uint8_t, uint8_t) {}
