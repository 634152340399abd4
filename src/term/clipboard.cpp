// Copying to the clipboard: the OSC 52 sequence (the text in base64 inside
// ESC ] 52 ; c ; ... BEL), and the choice of the program that copies.
#include "term/clipboard.h"

#include <cstdint>
#include <cstdlib>

#include "term/runhelper.h"

namespace {

constexpr std::string_view BASE64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes (fewer at the end, padded with '=') as four base64 characters.
void AppendGroup(std::string& out, std::string_view group) {
    uint32_t bits = 0;
    for (size_t i = 0; i < 3; ++i) {
        bits = bits << 8 | (i < group.size() ? static_cast<uint8_t>(group[i]) : 0u);
    }
    for (size_t i = 0; i < 4; ++i) {
        out += i <= group.size() ? BASE64[bits >> (18 - 6 * i) & 0x3F] : '=';
    }
}

}  // namespace

std::string ClipboardSequence(std::string_view text) {
    std::string out = "\x1b]52;c;";
    for (size_t i = 0; i < text.size(); i += 3) AppendGroup(out, text.substr(i, 3));
    out += '\a';
    return out;
}

std::vector<CLIPBOARD_PROGRAM> ClipboardPrograms(bool tmux, bool wayland, bool x11) {
    if (tmux) return {{"tmux", {"tmux", "load-buffer", "-w", "-"}, COPIED_TO_TMUX}};
    std::vector<CLIPBOARD_PROGRAM> programs;
    if (wayland) programs.push_back({"wl-copy", {"wl-copy"}, COPIED_TO_CLIPBOARD});
    if (x11) {
        programs.push_back({"xclip", {"xclip", "-selection", "clipboard"}, COPIED_TO_CLIPBOARD});
        programs.push_back({"xsel", {"xsel", "--clipboard", "--input"}, COPIED_TO_CLIPBOARD});
    }
    return programs;
}

namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// How long a program may take to copy before it is left to run.
constexpr int PROGRAM_WAIT_MS = 1000;

}  // namespace

COPIED CopyWithProgram(std::string_view text) {
    for (const CLIPBOARD_PROGRAM& program : ClipboardPrograms(IsSet("TMUX"), IsSet("WAYLAND_DISPLAY"), IsSet("DISPLAY"))) {
        const std::string path = FindInPath(program.name);
        if (path.empty()) continue;
        if (RunHelper(path, program.argv.data(), text, PROGRAM_WAIT_MS) != HELPER_FAILED) return program.copied;
    }
    return NO_CLIPBOARD;
}
