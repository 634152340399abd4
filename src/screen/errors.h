// Error messages on the message line.
#pragma once

#include <cstdint>

#include "number/state.h"

void HandleError(int16_t error_code, int base, char digit, int8_t* p_locate);
