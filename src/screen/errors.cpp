// Error messages on the message line.
#include "screen/errors.h"

void HandleError(int16_t, int, char, int8_t*) {}
