// The colour markup printer and the two help pages with their pager.
#include "screen/help.h"

void HelpScreens(int16_t, char) {}
