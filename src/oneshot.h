// One-shot calculations (tervan -e): an expression read, calculated and
// rendered by the calculator's own conversions, arithmetic and line
// rendering, the result printed as one line. No terminal is involved.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "number/state.h"

// Also the exit status; a worse outcome has a larger value.
enum EVAL_STATUS : int16_t { EVAL_OK = 0, EVAL_FAILED = 1, EVAL_MALFORMED = 2 };

struct EVAL_RESULT {
    EVAL_STATUS status;
    std::string text;  // the result line's text, or the message without "tervan: "
};

struct EVAL_OPTIONS {
    CASE num_case;  // UPPER or LOWER letter digits
    bool utf8;         // write the calculator's messages in UTF-8, else in ASCII
};

// Calculate "A", "A OP B", either followed by "= @R", as the calculator
// would: EVAL_OK with the result line's text (no padding, the fraction left
// out when it is zero), EVAL_FAILED with the message row 25 would show, or
// EVAL_MALFORMED with "cannot read 'EXPR': " and what is wrong.
EVAL_RESULT Evaluate(std::string_view expression, const EVAL_OPTIONS& options);

// Evaluate every expression in order ("-" stands for one expression per
// line of in, blank lines skipped): results on out, one line each, errors
// on err prefixed "tervan: ". Returns the worst EVAL_STATUS.
int RunOneShot(std::span<const std::string> expressions, const EVAL_OPTIONS& options, std::FILE* in,
               std::FILE* out, std::FILE* err);
