// Error messages on the message line (row 25), each ending with the beep.
#pragma once

#include <cstdint>
#include <string>

#include "number/state.h"

// The message text of error_code (code page 437, as row 25 shows it), empty
// for OK, ILLEGAL_BASE and unknown values. base and digit as for HandleError.
std::string ErrorMessage(ERROR error_code, int base, char digit);

// Write the message for error_code on row 25 and beep. base is the base the
// message names, digit the offending key (illegal digits only). For the two
// codes that reject a typed digit, *p_locate steps back one place.
void HandleError(ERROR error_code, int base, char digit, int8_t* p_locate);
