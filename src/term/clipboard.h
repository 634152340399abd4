// Copying to the system clipboard: the sequence that asks a terminal for it
// (OSC 52), and the programs that put text into tmux's buffer or a desktop's
// clipboard.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"

// ESC ] 52 ; c ; the text in base64 ; BEL. Terminals that do not take it
// drop it whole, as they drop every OSC string.
std::string ClipboardSequence(std::string_view text);

// A program that copies the text on its standard input, and where the copy goes.
struct CLIPBOARD_PROGRAM {
    std::string_view name;
    std::array<const char*, 5> argv;  // the first is its name; null after the last
    COPIED copied;
};

// The programs to try in turn: under tmux ($TMUX set) "tmux load-buffer -w
// -" (which passes the text on to the outer terminal's clipboard too);
// elsewhere wl-copy with $WAYLAND_DISPLAY, then "xclip -selection clipboard"
// and "xsel --clipboard --input" with $DISPLAY.
std::vector<CLIPBOARD_PROGRAM> ClipboardPrograms(bool tmux, bool wayland, bool x11);

// Copy text with the first of ClipboardPrograms for this environment that
// is found by PATH and takes it (exits with status 0, or still runs after a
// second to serve the copy); nowhere when none does.
COPIED CopyWithProgram(std::string_view text);
