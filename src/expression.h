// One-shot expressions: read with the usual precedence and grouping, then
// calculated step by step by the calculator's own operations, each result
// passed on as ctrl-F3 passes it and rendered as the result line shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "number/state.h"

// Also the exit status; a worse outcome has a larger value.
enum EVAL_STATUS : int16_t { EVAL_OK = 0, EVAL_FAILED = 1, EVAL_MALFORMED = 2 };

struct EVAL_RESULT {
    EVAL_STATUS status;
    std::string text;  // the results' text, or the message without "tervan: "
};

struct EVAL_OPTIONS {
    CASE num_case;  // UPPER or LOWER letter digits
    bool utf8;      // write the calculator's messages in UTF-8, else in ASCII
};

enum STEP_KIND : int16_t { PUSH_NUMBER, NEGATE, INVERT, OPERATE };

// One step of an expression in postfix order. A number is read when the
// expression is, its conversion error kept for when the calculation reaches it.
struct STEP {
    STEP_KIND kind = PUSH_NUMBER;
    OPER operation = NUL;  // OPERATE
    ERROR code = OK;       // PUSH_NUMBER: what reading its digits gave
    int8_t base = 10;      // PUSH_NUMBER
    SIGN sign = POS;
    int32_t integ = 0;
    EXTENDED fract = 0;
};

enum PENDING_KIND : int16_t { PENDING_OPEN, PENDING_NEGATE, PENDING_INVERT, PENDING_OPERATOR };

// What waits for its operands while the expression is read.
struct PENDING {
    PENDING_KIND kind;
    OPER operation;  // PENDING_OPERATOR
    size_t pos;      // PENDING_OPEN: where the '(' is
};

// An expression read: its steps, the result bases asked for (none: the base
// of the first number).
struct PARSED {
    std::vector<STEP> steps;
    std::vector<int8_t> result_bases;
    int8_t first_base = 10;
};

// A value on a calculator line, with what Alt-1 would give back when pressed
// again right after inverting it.
struct VALUE {
    int32_t integ = 0;
    EXTENDED fract = 0;
    SIGN sign = POS;
    bool inverted = false;
    int32_t before_integ = 0;
    EXTENDED before_fract = 0;
};

// What one evaluation needs, kept from line to line so that its memory is
// set up once.
struct EVALUATOR {
    PARSED parsed;
    std::vector<PENDING> pending;
    std::vector<VALUE> stack;
    std::string message;
};

// Evaluate an expression, optionally followed by "= @R [@R ...]", as the
// calculator would, into out (the result line's text for each result base,
// no padding, the fraction left out when it is zero, separated by blanks)
// or, on failure, ev.message: the message row 25 would show (EVAL_FAILED),
// or "cannot read 'EXPR': " with what is wrong and its column
// (EVAL_MALFORMED).
EVAL_STATUS EvaluateInto(EVALUATOR& ev, std::string_view expression, const EVAL_OPTIONS& options, std::string& out);

// The same with an evaluator of its own: the text, or the message.
EVAL_RESULT Evaluate(std::string_view expression, const EVAL_OPTIONS& options);

// Whether text is only white space, which separates an expression's parts.
bool IsAllSpace(std::string_view text);
