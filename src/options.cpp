// The command line: the options and the usage and help texts.
#include "options.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "text.h"

const char* const USAGE =
    "usage: tervan [--help | --version]\n"
    "       tervan [--lower] -e EXPR [-e EXPR ...]\n"
    "Without arguments it runs the calculator: Alt-F10 quits (or Esc F10, Esc Esc 0).\n"
    "Try 'tervan --help'.\n";

// The synopsis repeats the two usage lines of USAGE, so a change to one belongs in both. The
// results in the examples follow the calculator's limits: 0.00220022002 and 1.41421356237 each
// show eleven fraction digits, the value of FRACT_DIGITS, and ff@16 + 17@8 is 255 + 15 = 270.
const char* const HELP =
    "usage: tervan [--help | --version]\n"
    "       tervan [--lower] -e EXPR [-e EXPR ...]\n"
    "\n"
    "A full-screen calculator for numbers in any base from 2 to 36.\n"
    "Run it without arguments in a terminal of 80x24 or larger; F1 shows the keys,\n"
    "Alt-F10 quits (or Esc F10, Esc Esc 0).\n"
    "\n"
    "  -e, --eval EXPR  print the result of EXPR as the result line shows it (also\n"
    "                   -eEXPR, --eval=EXPR); -e - reads one expression per line\n"
    "                   from standard input\n"
    "  --lower          print letter digits in lower case\n"
    "  -h, --help       print this help\n"
    "  --version        print the version\n"
    "Long options may be abbreviated (--ev); -- ends the options.\n"
    "\n"
    "In the calculator Alt-F10 quits wherever it waits: the help, every prompt, a\n"
    "long calculation. Esc leaves the help and a text prompt, changing nothing; Esc\n"
    "then a digit is a function key (Esc 1 help, Esc Esc 0 quits), shown on the\n"
    "bottom line while it waits. The screen does one operation at a time:\n"
    "1+2*3= typed there shows 26, where -e reads whole expressions (7). ctrl-F3\n"
    "copies the result and calculates again, at any typing speed. Ctrl-Y copies\n"
    "the current line's number: into tmux's buffer, the clipboard (wl-copy, xclip,\n"
    "xsel) or to the terminal (OSC 52), and says which. Inside tmux set\n"
    "escape-time low (set -sg escape-time 10): within it Esc and a key are Alt.\n"
    "\n"
    "EXPR is a calculation, optionally followed by = @R [@R ...]:\n"
    "  numbers   DIGITS[.DIGITS][@BASE], the base from 2 to 36 (default 10), or\n"
    "            0x, 0o, 0b before the digits for 16, 8, 2; a sign before the\n"
    "            digits belongs to the number (-2 ^ 2 is 4)\n"
    "  operators ^ and $ (A $ B is the B-th root of A) first, grouping to the\n"
    "            right; then * and /; then + and -, grouping to the left\n"
    "  ( )       group; -( ) negates; inv X (or inv(X), inv4) is 1/X\n"
    "  @R        the bases of the result, printed on one line (default: the base\n"
    "            of the first number, 10 after a prefix)\n"
    "Each operation is the calculator's, its result passed on unrounded as\n"
    "ctrl-F3 passes it. Exit status 1 after a calculation error, 2 for an\n"
    "expression that cannot be read.\n"
    "\n"
    "  tervan -e '255 = @16'             FF\n"
    "  tervan -e 'ff@16 + 17@8 = @10'    270\n"
    "  tervan -e '1 / 7 = @7'            0.1\n"
    "  tervan -e '0.1 = @3'              0.00220022002\n"
    "  tervan -e '2 ^ 0.5'               1.41421356237\n"
    "  tervan -e '1 + 2 * 3 - 4'         3\n"
    "  tervan -e '(1 + 2) * 3'           9\n"
    "  tervan -e '0x1F.8'                31.5\n"
    "  tervan -e '255 = @2 @8 @16'       11111111 377 FF\n"
    "\n"
    "The manual page tervan(1) describes the keys and the expressions.\n";

const char* const VERSION =
    "tervan 1.00\n"
    "Copyright (c) 2026 The Tervan developers\n"
    "Licence: MIT (Expat), free to use, copy, change and pass on; no warranty.\n";

namespace {

// Starts from a fresh OPTIONS, so expressions and --lower gathered before the error are dropped
// and the caller gets only the action and the message.
OPTIONS UsageError(std::string error) {
    OPTIONS options;
    options.action = USAGE_ERROR;
    options.error = std::move(error);
    return options;
}

// getopt_long's codes of the long options without a short form.
enum LONG_ONLY : int { OPTION_VERSION = 256, OPTION_LOWER };

// With a null flag pointer getopt_long returns the last field, so --help and --eval share the
// cases of -h and -e. The long-only codes start at 256, above any character code, and cannot
// collide with a short option. The all-zero entry ends the table and must stay last.
constexpr std::array<option, 5> LONG_OPTIONS = {{
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, OPTION_VERSION},
    {"lower", no_argument, nullptr, OPTION_LOWER},
    {"eval", required_argument, nullptr, 'e'},
    {nullptr, 0, nullptr, 0},
}};

// The option that getopt_long refused in the argument arg, as it was
// typed: a long one whole, a short one alone.
std::string RefusedOption(std::string_view arg) {
    if (arg.starts_with("--")) return std::string(arg);
    // In a group such as -xh the argument holds several letters; optopt holds the one refused,
    // giving -x.
    return std::string("-") + static_cast<char>(optopt);
}

}  // namespace

// GNU getopt_long: short options may be grouped, "-e1+1" and "--eval=1+1"
// carry their argument, long options may be abbreviated, "--" ends the
// options; it stops at the first argument that is not an option.
OPTIONS ParseOptions(int argc, const char* const* argv) {
    OPTIONS options;
    char* const* args = const_cast<char* const*>(argv);  // getopt_long changes none of them here ("+")
    // Zero, unlike 1, makes glibc also forget a position inside a group of short options left by
    // an earlier call that returned early.
    optind = 0;  // a fresh scan each call
    // Keeps getopt_long from printing its own messages; errors travel back in options.error
    // instead.
    opterr = 0;
    for (;;) {
        // Taken before the call, which may move optind past the argument it refuses. The 0 set
        // above becomes 1, because argv[0] is the program name.
        const int at = std::max(optind, 1);  // the argument getopt_long reads now
        // The colon after "+" makes a missing argument come back as ':' instead of '?', so it gets
        // its own message. As -e requires an argument, the next word is taken even when it begins
        // with a minus, as in -e -2+3.
        const int code = getopt_long(argc, args, "+:he:", LONG_OPTIONS.data(), nullptr);
        if (code == -1) break;
        switch (code) {
        // Returns at once, so whatever follows is not checked: -h --bogus shows the help, while
        // --bogus -h is an error.
        case 'h':
            options.action = SHOW_HELP;
            return options;
        case OPTION_VERSION:
            options.action = SHOW_VERSION;
            return options;
        case OPTION_LOWER:
            options.lower = true;
            break;
        case 'e':
            options.expressions.emplace_back(optarg);
            break;
        case ':':
            return UsageError("option '" + EscapeControls(RefusedOption(argv[at])) + "' needs an expression");
        // Reached on '?', which also comes back when an option without an argument is given one,
        // as in --lower=1.
        default:
            return UsageError("unknown option '" + EscapeControls(RefusedOption(argv[at])) + "'");
        }
    }
    // Words left after the options are refused, also those after "--": -e 1 2 stops at 2.
    if (optind < argc) return UsageError("unknown option '" + EscapeControls(argv[optind]) + "'");
    // Decided after the whole scan, so --lower may stand before or after -e.
    if (!options.expressions.empty()) {
        options.action = EVALUATE;
    } else if (options.lower) {
        return UsageError("option '--lower' needs -e");
    }
    // With no arguments the action is still the default, RUN_CALCULATOR.
    return options;
}
