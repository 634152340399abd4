// The colour markup printer and the two help pages with their pager.
#pragma once

#include <cstdint>

void HelpScreens(int16_t operation, char equal_sign_status);
