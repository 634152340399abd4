// The colour markup printer and the two help pages with their pager.
#include "screen/help.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "number/state.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "screen/mainscreen.h"

namespace {

enum COLOUR : int {
    BLACK = 0,
    BLUE = 1,
    LIGHTGRAY = 7,
    LIGHTGREEN = 10,
    LIGHTCYAN = 11,
    YELLOW = 14,
    WHITE = 15
};

// Codes of a colour list: each is followed by a count.
enum REPEAT_CODE : int { GROUP_REPEAT = -1, PAIR_REPEAT = -2 };

constexpr size_t HELP_BUFFER_SIZE = 2001;

constexpr std::string_view HEADER = "                       Tervan Morvex %s (%s)\r\n";

constexpr std::string_view PAGE_1 =
    "%@                                Help Screen #1\r\n"
    "\r\n"
    "%@Cursor Movement Keys\r\n"
    "====================\r\n"
    "%@Left Arrow%@ - one digit left                %@Right Arrow%@ - one digit right\r\n"
    "%@Down Arrow%@ - one line down                 %@Up    Arrow%@ - one line up\r\n"
    "%@Home%@       - to left edge of field         %@End%@         - to right edge of field\r\n"
    "%@Point, Tab%@ - to other field\r\n"
    "\r\n"
    "%@Editing Keys\r\n"
    "============\r\n"
    "%@Ins%@         - toggle insert/overwrite\r\n"
    "%@Del%@         - delete digit under cursor    %@Backspace%@   - delete digit to left\r\n"
    "%@0-9,a-z,A-Z%@ - digits (dependent on base)\r\n"
    "\r\n"
    "%@Operator Keys (^Letter = ctrl-Letter)\r\n"
    "=====================================\r\n"
    "%@+ or ^A%@     - Addition       (+)           %@- or ^S%@     - Substraction (-)\r\n"
    "%@* or ^M%@     - Multiplication (*)           %@/ or ^D%@     - Division     (" "\xF6" ")\r\n"
    "%@^ or ^P%@     - Power          (" "\x1E" ")           %@$ or ^R%@     - Root         (" "\xFB" ")\r\n"
    "%@Space or ^N%@ - Copy 2nd number to result    %@= or Enter%@  - Calculate\r\n"
    "%@Alt-1%@       - Inversion (1/x)\r\n"
    "\r\n"
    "     PgDn to next screen, Esc to exit, Documentation to understand program";

// Title, heading, then key names and descriptions alternately, with a
// heading between the sections.
constexpr std::array<int, 16> PAGE_1_COLOURS = {
    WHITE, LIGHTGREEN, YELLOW, WHITE, PAIR_REPEAT, 6,
    LIGHTGREEN, YELLOW, WHITE, PAIR_REPEAT, 3,
    LIGHTGREEN, YELLOW, WHITE, PAIR_REPEAT, 8};

constexpr std::string_view PAGE_2 =
    "%@                                Help Screen #2\r\n"
    "%@Function Keys\r\n"
    "=============\r\n"
    "%@                                       Current Line         All Lines\r\n"
    "                                       ------------         ---------\r\n"
    "%@Binary      Mode                            %@F2              shift-F2%@\r\n"
    "Decimal     Mode                            %@F10             shift-F10%@\r\n"
    "Hexadecimal Mode                            %@F8              shift-F8%@\r\n"
    "Change Base                                 %@F5              shift-F5%@\r\n"
    "Alter Base                             %@ctrl-F5                alt-F5%@\r\n"
    "Rotate Base (Bin-Dec-Hex)                   %@F7              shift-F7%@\r\n"
    "Rotate Base (Entire Range)             %@ctrl-F7   (" "\xF1" "shift)     alt-F7%@\r\n"
    "Clear                                       %@F9              shift-F9%@\r\n"
    "\r\n"
    "%@     F3%@ Copy result to current line   %@shift-F3%@  Copy other line to current line\r\n"
    "%@ctrl-F3%@ Copy result to current line and execute operation\r\n"
    "\r\n"
    "%@     F4%@ Rotate casing of letters      %@shift-F4%@  Toggle display of coordinates\r\n"
    "                                       %@ctrl-F4%@  Toggle display of positive sign\r\n"
    "\r\n"
    "%@     F6%@ Toggle sign                   %@shift-F6%@  Repeat key\r\n"
    "%@     F1%@ Help                            %@alt-F10%@ Quit\r\n"
    "\r\n"
    "     PgUp to prev screen, Esc to exit, Documentation to understand program";

// Title, heading, column headings, then descriptions and key names
// alternately to the end.
constexpr std::array<int, 8> PAGE_2_COLOURS = {
    WHITE, LIGHTGREEN, LIGHTCYAN, WHITE, YELLOW, PAIR_REPEAT, 17, WHITE};

static_assert(PAGE_1.size() < HELP_BUFFER_SIZE && PAGE_2.size() < HELP_BUFFER_SIZE);

// The colour list being run, and where the current group or pair starts.
struct COLOUR_PROGRAM {
    std::span<const int> list;
    size_t colours = 0;  // index of the next value to read
    int repeat = 0;      // repetitions of the current repeat started; 0 outside one
    int cycle = 0;       // colours of the current group applied, repetitions not counted
    int offset = 0;      // index at which a repetition restarts
};

// Read the next value of the list; false once the list is used up.
bool ReadValue(COLOUR_PROGRAM& program, int& value) {
    if (program.colours >= program.list.size()) return false;
    value = program.list[program.colours++];
    return true;
}

// Set the text colour to the next value, if there is one and it is a colour.
void ApplyNext(COLOUR_PROGRAM& program) {
    int colour = 0;
    if (ReadValue(program, colour) && colour >= 0) TextColor(colour);
}

// Point the reading position back at the restart index.
void Restart(COLOUR_PROGRAM& program) {
    program.colours = program.offset < 0 ? program.list.size() : static_cast<size_t>(program.offset);
}

// Take one colour step: a plain colour, or one turn of a pair or group repeat.
void ColourStep(COLOUR_PROGRAM& program) {
    int colour = 0;
    if (!ReadValue(program, colour)) return;
    if (colour >= 0) {
        TextColor(colour);
        if (program.repeat == 0) ++program.cycle;
        return;
    }
    if (colour != PAIR_REPEAT && colour != GROUP_REPEAT) return;
    int count = 0;
    if (!ReadValue(program, count)) return;
    if (count > program.repeat) {
        // A pair repeat restarts at the pair: the last two colours of the group.
        if (colour == PAIR_REPEAT && program.repeat == 0) program.offset += program.cycle - 2;
        Restart(program);
        ApplyNext(program);
        ++program.repeat;
        return;
    }
    // The repeat is complete: the value after the count opens a new group.
    ApplyNext(program);
    program.offset += colour == PAIR_REPEAT ? 4 : program.cycle + 2;
    program.repeat = 0;
    program.cycle = 1;
}

// Write text in the current colours; a "%" in it is an ordinary character.
void WritePiece(std::string_view piece) { CPrint("%s", piece); }

// Draw one help page on the whole screen in the background colour already set.
void ShowPage(std::string_view page, std::span<const int> colours) {
    std::array<char, HELP_BUFFER_SIZE> colour_string{};
    std::copy(page.begin(), page.end(), colour_string.begin());
    ClrScr();
    TextColor(WHITE);
    CPrint(HEADER, VERSION_TEXT, DATE_TEXT);
    ColourPrint(colour_string, colours);
}

}  // namespace

// The text is cut at every "@". A piece ending in "%" is followed by a
// marker: it is written without the "%" and a colour step follows. Any other
// "@" is written. A "%" at the very end of the text has no "@" after it and
// is written as it stands.
void ColourPrint(std::span<char> text, std::span<const int> colours) {
    COLOUR_PROGRAM program{colours};
    const size_t text_end = static_cast<size_t>(std::find(text.begin(), text.end(), '\0') - text.begin());
    size_t subtext = 0;
    while (true) {
        size_t at = subtext;
        while (at < text_end && text[at] != '@') ++at;
        std::string_view piece(text.data() + subtext, at - subtext);
        if (at == text_end) {
            WritePiece(piece);
            return;
        }
        text[at] = '\0';
        if (!piece.empty() && piece.back() == '%') {
            WritePiece(piece.substr(0, piece.size() - 1));
            ColourStep(program);
        } else {
            WritePiece(piece);
            WritePiece("@");
        }
        subtext = at + 1;
    }
}

void HelpScreen1() { ShowPage(PAGE_1, PAGE_1_COLOURS); }

void HelpScreen2() { ShowPage(PAGE_2, PAGE_2_COLOURS); }

// Only Esc, PgUp and PgDn act (and Alt-F10, which quits); PgUp always draws
// page 1 and PgDn page 2. The Esc that leaves starts the Esc prefix.
void HelpScreens(OPER operation, char equal_sign_status) {
    TextBackground(BLUE);
    HelpScreen1();
    while (true) {
        const TYPED_KEY typed = ReadPromptKey();
        if (InputEnded()) return;
        if (EscLeaves(typed)) break;
        const PC_KEY& key = typed.key;
        if (key.ch != 0) continue;
        if (key.scan == PgUp) HelpScreen1();
        if (key.scan == PgDn) HelpScreen2();
    }
    TextBackground(BLACK);
    TextColor(LIGHTGRAY);
    DrawScreen(operation, equal_sign_status);
}
