// The main screen: banner, number and base windows, operator and equal-sign
// windows, and the function-key legend.
#include "screen/mainscreen.h"

#include "number/opertable.h"
#include "platform/console.h"
#include "screen/layout.h"

namespace {

// The product word in block letters with its shadow; the name and version
// follow the fourth row, the date the fifth.
constexpr const char* BANNER =
    "    \xDA\xDB\xDB\xDB\xDB\xDB  \xDA\xDB\xDB\xDB\xDB\xDB  \xDA\xDB\xDB\xDB\xDB\xDB\xDB   \xDA\xDB\xDB\xDB\xDA\xDB\xDB\xDB   \xDA\xDB\xDB\xDB\xDB\xDB   \xDA\xDB\xDB\xDB\xDA\xDB\xDB\xDB\n"
    "    \xC0\xBF\xDB\xDB\xDB\xD9  \xB3\xDB\xDB\xDB\xC4\xD9  \xB3\xDB\xDB\xDB\xBF\xDB\xDB\xDB  \xB3\xDB\xDB\xDB\xB3\xDB\xDB\xDB  \xDA\xDB\xDB\xDB\xBF\xDB\xDB\xDB  \xB3\xDB\xDB\xDB\xDB\xBF\xDB\xDB\n"
    "     \xB3\xDB\xDB\xDB   \xB3\xDB\xDB\xDB\xDB   \xB3\xDB\xDB\xDB\xDB\xDB\xDB\xD9  \xB3\xDB\xDB\xDB\xB3\xDB\xDB\xDB  \xB3\xDB\xDB\xDB\xDB\xDB\xDB\xDB  \xB3\xDB\xDB\xDB\xDB\xDB\xDB\xDB\n"
    "     \xB3\xDB\xDB\xDB   \xB3\xDB\xDB\xDB\xD9   \xB3\xDB\xDB\xDB\xBF\xDB\xDB\xDB  \xC0\xBF\xDB\xDB\xDB\xDB\xDB\xD9  \xB3\xDB\xDB\xDB\xBF\xDB\xDB\xDB  \xB3\xDB\xDB\xBF\xDB\xDB\xDB\xDB     Morvex %s\n"
    "     \xB3\xDB\xDB\xDB   \xB3\xDB\xDB\xDB\xDB\xDB  \xB3\xDB\xDB\xDB\xB3\xDB\xDB\xDB   \xC0\xBF\xDB\xDB\xDB\xD9   \xB3\xDB\xDB\xDB\xB3\xDB\xDB\xDB  \xB3\xDB\xDB\xDB\xBF\xDB\xDB\xDB       %s\n"
    "     \xC0\xC4\xC4\xD9   \xC0\xC4\xC4\xC4\xC4\xD9  \xC0\xC4\xC4\xD9\xC0\xC4\xC4\xD9    \xC0\xC4\xC4\xD9    \xC0\xC4\xC4\xD9\xC0\xC4\xC4\xD9  \xC0\xC4\xC4\xD9\xC0\xC4\xC4\xD9"
    ;

// Only the first row ends in a newline. The other four are exactly 80 characters wide and rely on
// the console wrapping after column 80, so a label that changes length must be balanced with
// spaces or everything after it shifts. The edge letters s, c and a mark the shift, ctrl and alt
// rows.
constexpr const char* LEGEND =
    "  F1   F2     F3     F4       F5         F6     F7        F8     F9     F10\n"
    "- Help BinCur CpyRes CaseDisp ChngBasCur TglSgn RotBDHCur HexCur ClrCur DecCur -"
    "s      BinAll CpyLin CoorDisp ChngBasAll Repeat RotBDHAll HexAll ClrAll DecAll s"
    "c             CpyExc SignDisp AltrBasCur        RotFulCur\xF1                     c"
    "a                             AltrBasAll        RotFulAll\xF1              Quit   a";

void DrawFrame(const FRAME& frame, int x_text, int y_text, const char* text) {
    DrawWin(frame.left, frame.top, frame.right, frame.bottom, x_text, y_text, text);
}

}  // namespace

// Both strings also fill the title line of the help pages, version first and date second, as in
// the banner.
const char* const VERSION_TEXT = "v. 1.00";
const char* const DATE_TEXT = "19 Jul 96";

// The text goes first because the frame may cross it: "@ base   10" starts at column 66 and covers
// column 73 with a blank, which the left edge then overwrites. In the reverse order that blank
// would erase the edge.
void DrawWin(int x_tlcorner, int y_tlcorner, int x_brcorner, int y_brcorner, int x_text, int y_text,
             const char* text) {
    GotoXY(x_text, y_text);
    Print("%s\n", text);
    GotoXY(x_tlcorner, y_tlcorner);
    Print("\xC9");
    for (int x = x_tlcorner + 1; x < x_brcorner; ++x) Print("\xCD");
    Print("\xBB");
    // Only the two edge cells of each inner row are written, so text already inside the window
    // survives.
    for (int y = y_tlcorner + 1; y < y_brcorner; ++y) {
        GotoXY(x_tlcorner, y);
        Print("\xBA");
        GotoXY(x_brcorner, y);
        Print("\xBA");
    }
    GotoXY(x_tlcorner, y_brcorner);
    Print("\xC8");
    for (int x = x_tlcorner + 1; x < x_brcorner; ++x) Print("\xCD");
    Print("\xBC");
}

// Draws in the colours already set, so callers choose them first, as HelpScreens does. The number
// windows get only a point and base 10, not the current values.
void DrawScreen(OPER operation, char equal_sign_status) {
    ClrScr();
    GotoXY(1, BANNER_ROW);
    Print(BANNER, VERSION_TEXT, DATE_TEXT);
    // Windows are three rows high and LineRow steps by three, so they stack without overlapping: l
    // = 1 gives row 13 and a frame from 12 to 14.
    for (int l = OP_1; l <= RES; ++l) {
        const int row = LineRow(l);
        DrawWin(NUMBER_FRAME_LEFT, row - 1, NUMBER_FRAME_RIGHT, row + 1, POINT_X, row, ".");
        DrawWin(BASE_FRAME_LEFT, row - 1, BASE_FRAME_RIGHT, row + 1, BASE_LABEL_X, row, "@ base   10");
    }
    // DrawWin takes a terminated string, so the single glyph is wrapped in one.
    const char glyph[] = {OperatorRow(operation).redraw_glyph, '\0'};
    DrawFrame(OPERATOR_FRAME, OPERATOR_X, OPERATOR_Y, glyph);
    DrawFrame(EQUAL_FRAME, EQUAL_X, EQUAL_Y, equal_sign_status != 0 ? "=" : " ");
    GotoXY(1, LEGEND_ROW);
    Print(LEGEND);
}
