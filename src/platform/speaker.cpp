// The PC speaker, passed to the backend.
#include "platform/speaker.h"

#include "platform/backend.h"

void Sound(int hz) { CurrentBackend().Sound(hz); }
void Delay(int ms) { CurrentBackend().Delay(ms); }
void NoSound() { CurrentBackend().NoSound(); }
