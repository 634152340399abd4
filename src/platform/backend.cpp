// The current backend behind the platform layer, and the reset of the whole layer.
#include "platform/backend.h"

#include <cstdlib>

#include "platform/console.h"
#include "platform/keyboard.h"

namespace {
Backend* current = nullptr;
}

void SetBackend(Backend* backend) { current = backend; }

Backend& CurrentBackend() {
    if (current == nullptr) std::abort();  // the program always installs one first
    return *current;
}

void PlatformReset() {
    ConsoleReset();
    KeyboardReset();
}
