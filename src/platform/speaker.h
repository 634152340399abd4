// The PC speaker: a tone, a wait, silence. The terminal shows it as its bell.
#pragma once

void Sound(int hz);
void Delay(int ms);
void NoSound();
