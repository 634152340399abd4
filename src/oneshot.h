// One-shot calculations (tervan -e): every expression read, calculated and
// rendered by the calculator's own conversions, arithmetic and line
// rendering, each result printed as one line. No terminal is involved.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "expression.h"

// Evaluate every expression in order ("-" stands for one expression per
// line of in, blank lines skipped): results on out, one line each, errors
// on err prefixed "tervan: ". Returns the worst EVAL_STATUS.
int RunOneShot(std::span<const std::string> expressions, const EVAL_OPTIONS& options, std::FILE* in,
               std::FILE* out, std::FILE* err);
// Write all of text to fd, waiting where fd is non-blocking and retrying
// after signals: 0, or the errno of the write that failed.
int WriteOutput(int fd, std::string_view text);
