// The sequence that asks a terminal to put text on the system clipboard (OSC 52).
#pragma once

#include <string>
#include <string_view>

// ESC ] 52 ; c ; the text in base64 ; BEL. Terminals that do not take it
// drop it whole, as they drop every OSC string.
std::string ClipboardSequence(std::string_view text);
