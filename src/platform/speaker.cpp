// The PC speaker, passed to the backend.
#include "platform/speaker.h"

#include "platform/backend.h"
#include "platform/keyboard.h"

void Sound(int hz) { CurrentBackend().Sound(hz, KeysWaiting()); }
void Delay(int ms) { CurrentBackend().Delay(ms); }
void NoSound() { CurrentBackend().NoSound(); }
