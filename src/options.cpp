// The command line: the options and the usage and help texts.
#include "options.h"

#include <utility>

#include "text.h"

// Turns the command line into one OPTIONS value whose action says what to do, and holds the fixed
// texts for usage, help and version. Arguments are read left to right. Help, version and errors
// end the reading at once, while expressions and the lower-case switch gather until the end, where
// they are checked together.
const char* const USAGE =
    "usage: tervan [--help | --version]\n"
    "       tervan [--lower] -e EXPR [-e EXPR ...]\n"
    "Without arguments it runs the calculator: Alt-F10 quits (or Esc F10, Esc Esc 0).\n"
    "Try 'tervan --help'.\n";

// The examples depend on the calculator's limits: 0.00220022002 and 1.41421356237 stop at 11
// fraction digits, as FRACT_DIGITS does. In 0x1F.8 the 8 is 8/16, which gives 31.5.
const char* const HELP =
    "usage: tervan [--help | --version]\n"
    "       tervan [--lower] -e EXPR [-e EXPR ...]\n"
    "\n"
    "A full-screen calculator for numbers in any base from 2 to 36.\n"
    "Run it without arguments in a terminal of 80x24 or larger; F1 shows the keys,\n"
    "Alt-F10 quits (or Esc F10, Esc Esc 0).\n"
    "\n"
    "  -e, --eval EXPR  print the result of EXPR as the result line shows it (also\n"
    "                   --eval=EXPR); -e - reads one expression per line from\n"
    "                   standard input\n"
    "  --lower          print letter digits in lower case\n"
    "  -h, --help       print this help\n"
    "  --version        print the version\n"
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

// Starts from a fresh OPTIONS, so expressions gathered before the error are dropped.
OPTIONS UsageError(std::string error) {
    OPTIONS options;
    options.action = USAGE_ERROR;
    options.error = std::move(error);
    return options;
}

}  // namespace

OPTIONS ParseOptions(int argc, const char* const* argv) {
    OPTIONS options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            // Returning here leaves later arguments unread: "--help --bad" shows the help, but
            // "--bad --help" is a usage error.
            options.action = SHOW_HELP;
            return options;
        }
        if (arg == "--version") {
            options.action = SHOW_VERSION;
            return options;
        }
        if (arg == "--lower") {
            options.lower = true;
        } else if (arg == "-e" || arg == "--eval") {
            // Must come before argv[++i] below, which would otherwise take the null pointer that
            // ends argv.
            if (i + 1 == argc) return UsageError("option '" + std::string(arg) + "' needs an expression");
            // The next argument is taken whatever it looks like, so "-e --help" stores "--help" as
            // an expression and "-e -" stores "-". The increment keeps the loop from reading it
            // again as an option.
            options.expressions.emplace_back(argv[++i]);
        } else if (arg.starts_with("--eval=")) {
            // The prefix "--eval=" is 7 characters long. An empty remainder is still stored as an
            // expression.
            options.expressions.emplace_back(arg.substr(7));
        } else {
            return UsageError("unknown option '" + EscapeControls(arg) + "'");
        }
    }
    // Decided after the loop so that --lower may stand before or after -e.
    if (!options.expressions.empty()) {
        options.action = EVALUATE;
    } else if (options.lower) {
        return UsageError("option '--lower' needs -e");
    }
    return options;
}
