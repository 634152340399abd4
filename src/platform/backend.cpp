// The current backend behind the platform layer.
#include "platform/backend.h"

#include <cstdlib>

namespace {
Backend* current = nullptr;
}

void SetBackend(Backend* backend) { current = backend; }

Backend& CurrentBackend() {
    if (current == nullptr) std::abort();  // the program always installs one first
    return *current;
}
