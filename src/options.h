// The command line: the options and the usage and help texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum ACTION : int16_t { RUN_CALCULATOR, SHOW_HELP, SHOW_VERSION, EVALUATE, USAGE_ERROR };

struct OPTIONS {
    ACTION action = RUN_CALCULATOR;
    std::vector<std::string> expressions;  // of -e / --eval, in order; "-" reads standard input
    bool lower = false;                // --lower
    std::string error;                 // USAGE_ERROR: what is wrong, without "tervan: "
};

// The synopsis, printed after a usage error.
extern const char* const USAGE;
// The synopsis and what every option does, for --help.
extern const char* const HELP;
// The version and the licence, for --version.
extern const char* const VERSION;

OPTIONS ParseOptions(int argc, const char* const* argv);

