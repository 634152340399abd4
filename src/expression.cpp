// One-shot expressions: the reader (text to steps in postfix order) and the
// calculation of the steps by the calculator's own operations.
#include "expression.h"

#include <algorithm>

#include "arith/arith.h"
#include "number/convert.h"
#include "number/opertable.h"
#include "screen/errors.h"
#include "screen/refresh.h"
#include "term/cp437.h"
#include "text.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Lowered(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The row of an operator character; the blank, which chooses no operation
// on the calculator, is none here.
const OPERATOR_ROW* OperatorOf(char c) {
    const OPERATOR_ROW* row = OperatorOfChar(c);
    return row == nullptr || row->operation == NUL ? nullptr : row;
}

// Powers and roots bind tighter than products and quotients, which bind
// tighter than sums and differences.
int Precedence(OPER operation) {
    switch (operation) {
    case POW:
    case ROT: return 3;
    case MUL:
    case DIV: return 2;
    case NUL:
    case ADD:
    case SUB: return 1;
    }
    return 1;
}

bool GroupsRight(OPER operation) { return operation == POW || operation == ROT; }

// One character in quotes; a byte of a multi-byte character shows as \xNN.
std::string Quoted(char c) {
    const auto code = static_cast<uint8_t>(c);
    if (code < 0x80) return "'" + EscapeControls(std::string_view(&c, 1)) + "'";
    char escaped[7];
    std::snprintf(escaped, sizeof escaped, "'\\x%02x'", code);
    return escaped;
}

// What follows a word of letters and digits, as far as "inv" inside it
// needs to know: whether the word is written with @BASE, and from where on
// its characters are all digits of that base. Found once for the word, so
// that a chain of "inv" without blanks is read in linear time. Kept by the
// loop of the whole expression, apart from the reader, which every
// expression makes afresh and so stays small to clear.
struct WORD_PROBE {
    size_t start = std::string_view::npos;  // where the word was first probed
    size_t end = 0;                         // where its letters and digits end
    bool with_base = false;                 // an '@' follows (after a fraction, blanks)
    bool base_unreadable = false;
    size_t digits_from = 0;      // [digits_from, end) are all digits of the base
    bool fraction_fits = false;  // and so is the fraction after the word
};

// Reads an expression left to right; the first thing wrong stops it, with
// where it was found. Every character of the grammar is ASCII, so reading
// stops at the first byte of any other character and the byte position is
// the column.
struct READER {
    std::string_view text;
    size_t pos = 0;
    std::string error;
    size_t error_pos = 0;

    bool AtEnd() const { return pos == text.size(); }
    char Peek() const { return text[pos]; }
    void SkipSpace() {
        while (!AtEnd() && IsSpace(Peek())) ++pos;
    }
    std::string_view TakeAlnum() {
        size_t start = pos;
        while (!AtEnd() && IsAlnum(Peek())) ++pos;
        return text.substr(start, pos - start);
    }
    bool Fail(std::string what, size_t at) {
        error = std::move(what);
        error_pos = at;
        return false;
    }
};

// The message when the expression ends where a number should follow
// `after` (an operator, "(" or "inv"; empty at the start).
std::string Missing(std::string_view after) {
    if (after.empty()) return "a number is missing";
    return "a number is missing after '" + std::string(after) + "'";
}

// A number as the expression spells it: its digit strings and its base, not yet checked.
struct NUMBER_TEXT {
    std::string_view integer;
    std::string_view fraction;
    size_t integer_pos = 0;
    size_t fraction_pos = 0;
    int base = 10;
    bool has_base = false;  // written with @BASE
};

bool FailOutside(READER& r, std::string_view digits, size_t at) {
    return r.Fail("base '" + std::string(digits) + "' is outside 2..36", at);
}

// "@BASE" once the '@' is taken: a decimal base from 2 to 36.
bool ReadBase(READER& r, int& base) {
    r.SkipSpace();
    const size_t at = r.pos;
    std::string_view digits = r.TakeAlnum();
    if (digits.empty()) return r.Fail("a base from 2 to 36 must follow '@'", at);
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9' || value > MAX_BASE) return FailOutside(r, digits, at);
        value = value * 10 + (c - '0');
    }
    if (value < MIN_BASE || value > MAX_BASE) return FailOutside(r, digits, at);
    base = value;
    return true;
}

// DIGITS[.DIGITS] and an optional @BASE after blanks.
bool ScanNumber(READER& r, NUMBER_TEXT& n) {
    n.integer_pos = r.pos;
    n.integer = r.TakeAlnum();
    if (!r.AtEnd() && r.Peek() == '.') ++r.pos;
    n.fraction_pos = r.pos;
    n.fraction = r.TakeAlnum();
    if (n.integer.empty() && n.fraction.empty()) return r.Fail(Missing({}), n.integer_pos);
    const size_t after = r.pos;
    r.SkipSpace();
    if (!r.AtEnd() && r.Peek() == '@') {
        ++r.pos;
        n.has_base = true;
        return ReadBase(r, n.base);
    }
    r.pos = after;
    return true;
}

// The word of letters and digits at the reader's position, probed as a
// number once: its end, its @BASE and where its digits of that base begin.
const WORD_PROBE& ProbeWord(const READER& r, WORD_PROBE& w) {
    if (w.start <= r.pos && r.pos < w.end) return w;
    READER probe{r.text, r.pos, {}, 0};
    NUMBER_TEXT n;
    w.base_unreadable = !ScanNumber(probe, n);
    w = WORD_PROBE{r.pos, r.pos + n.integer.size(), n.has_base, w.base_unreadable, r.pos, false};
    if (!w.with_base || w.base_unreadable) return w;
    for (size_t i = w.start; i < w.end; ++i) {
        if (!IsDigitOf(r.text[i], n.base)) w.digits_from = i + 1;
    }
    w.fraction_fits = AllDigitsOf(n.fraction, n.base);
    return w;
}

// Whether "inv" (in any case) at the reader's position is the inversion: it
// is unless it begins a word that reads as a number of its @BASE, as inv@36,
// inv4@36 and "INV @32" do.
bool AtInv(const READER& r, WORD_PROBE& word) {
    if (r.text.size() - r.pos < 3) return false;
    if (Lowered(r.text[r.pos]) != 'i' || Lowered(r.text[r.pos + 1]) != 'n' || Lowered(r.text[r.pos + 2]) != 'v') {
        return false;
    }
    const size_t next = r.pos + 3;
    if (next == r.text.size()) return true;
    const char c = r.text[next];
    if (!IsAlnum(c) && c != '.' && c != '@' && !IsSpace(c)) return true;
    const WORD_PROBE& w = ProbeWord(r, word);
    if (!w.with_base) return true;
    if (w.base_unreadable) return false;  // reported as the number's
    return r.pos < w.digits_from || !w.fraction_fits;
}

// The digit that does not belong to the base, if any.
bool CheckDigits(READER& r, std::string_view digits, size_t pos, int base) {
    for (size_t i = 0; i < digits.size(); ++i) {
        if (!IsDigitOf(digits[i], base)) {
            return r.Fail("digit " + Quoted(digits[i]) + " is outside base " + std::to_string(base), pos + i);
        }
    }
    return true;
}

// A number, after its sign: a 0x, 0o or 0b prefix gives the base when no
// @BASE does (a first number so written leaves the result in base 10, as
// 0xff reads everywhere else); fraction digits beyond the eleventh are
// dropped, as typing drops them. Its digits are read as the calculator
// reads a typed line.
bool ReadNumber(READER& r, SIGN sign, PARSED& e, bool first) {
    NUMBER_TEXT n;
    if (!ScanNumber(r, n)) return false;
    bool prefixed = false;
    if (!n.has_base && n.integer.size() >= 2 && n.integer[0] == '0') {
        const char prefix = Lowered(n.integer[1]);
        const int base = prefix == 'x' ? 16 : prefix == 'o' ? 8 : prefix == 'b' ? 2 : 0;
        if (base != 0) {
            prefixed = true;
            n.base = base;
            n.integer.remove_prefix(2);
            n.integer_pos += 2;
            if (n.integer.empty() && n.fraction.empty()) {
                return r.Fail("digits must follow '" + std::string(r.text.substr(n.integer_pos - 2, 2)) + "'",
                              n.integer_pos);
            }
        }
    }
    STEP step;
    step.base = static_cast<int8_t>(n.base);
    step.sign = sign;
    // A conversion that succeeds has seen only digits of the base; where one
    // fails, a digit outside the base is looked for first, since reading
    // errors come before calculation errors.
    step.code = ToIntDecimal(n.integer, n.base, &step.integ);
    if (step.code != OK && !CheckDigits(r, n.integer, n.integer_pos, n.base)) return false;
    const std::string_view kept = n.fraction.substr(0, FRACT_DIGITS);
    if ((step.code != OK || ToFracDecimal(kept, n.base, &step.fract) != OK) &&
        !CheckDigits(r, kept, n.fraction_pos, n.base)) {
        return false;
    }
    if (!CheckDigits(r, n.fraction.substr(kept.size()), n.fraction_pos + kept.size(), n.base)) return false;
    e.steps.push_back(step);
    if (first && !prefixed) e.first_base = step.base;
    return true;
}

// An operand is complete: the signs and inversions written before it apply.
void CloseOperand(EVALUATOR& ev) {
    while (!ev.pending.empty() &&
           (ev.pending.back().kind == PENDING_NEGATE || ev.pending.back().kind == PENDING_INVERT)) {
        STEP step;
        step.kind = ev.pending.back().kind == PENDING_NEGATE ? NEGATE : INVERT;
        ev.parsed.steps.push_back(step);
        ev.pending.pop_back();
    }
}

// Operators waiting on the stack that bind at least as tightly as one of
// precedence `level` go first (those that group to the right wait for it).
void EmitOperators(EVALUATOR& ev, int level, bool right) {
    while (!ev.pending.empty() && ev.pending.back().kind == PENDING_OPERATOR) {
        const int top = Precedence(ev.pending.back().operation);
        if (top < level || (top == level && right)) return;
        STEP step;
        step.kind = OPERATE;
        step.operation = ev.pending.back().operation;
        ev.parsed.steps.push_back(step);
        ev.pending.pop_back();
    }
}

// Where an operand is expected: a '(', a sign, "inv" or a number; `after`
// is what came before it. Sets complete when a whole operand was read.
bool ReadOperandPart(READER& r, EVALUATOR& ev, WORD_PROBE& word, std::string_view& after, bool& complete) {
    r.SkipSpace();
    if (r.AtEnd()) return r.Fail(Missing(after), r.pos);
    const size_t at = r.pos;
    const char c = r.Peek();
    const bool first = ev.parsed.steps.empty();  // steps begin with the first number
    if (c == '(') {
        ev.pending.push_back(PENDING{PENDING_OPEN, NUL, at});
        ++r.pos;
        after = "(";
        return true;
    }
    if (AtInv(r, word)) {
        ev.pending.push_back(PENDING{PENDING_INVERT, NUL, at});
        r.pos += 3;
        after = "inv";
        return true;
    }
    SIGN sign = POS;
    if (c == '+' || c == '-') {
        sign = c == '-' ? NEG : POS;
        ++r.pos;
        r.SkipSpace();
        if (r.AtEnd()) return r.Fail(Missing({}), r.pos);
        // Before a parenthesis or "inv" the sign negates what they give.
        if (r.Peek() == '(' || AtInv(r, word)) {
            if (sign == NEG) ev.pending.push_back(PENDING{PENDING_NEGATE, NUL, at});
            return true;
        }
    }
    if (!IsAlnum(r.Peek()) && r.Peek() != '.') return r.Fail("unexpected " + Quoted(r.Peek()), r.pos);
    if (!ReadNumber(r, sign, ev.parsed, first)) return false;
    CloseOperand(ev);
    complete = true;
    return true;
}

// "= @R @R ...", the '=' taken; no base is the first number's.
bool ReadResultBases(READER& r, PARSED& e) {
    for (;;) {
        r.SkipSpace();
        if (r.AtEnd() || r.Peek() != '@') break;
        ++r.pos;
        int base = 0;
        if (!ReadBase(r, base)) return false;
        e.result_bases.push_back(static_cast<int8_t>(base));
    }
    if (!r.AtEnd()) return r.Fail("unexpected " + Quoted(r.Peek()), r.pos);
    return true;
}

// After a whole operand: an operator, a ')', '=' or the end. Sets done at
// the end of the expression.
bool ReadAfterOperand(READER& r, EVALUATOR& ev, std::string_view& after, bool& complete, bool& done) {
    r.SkipSpace();
    if (r.AtEnd()) {
        done = true;
        return true;
    }
    const size_t at = r.pos;
    const char c = r.Peek();
    ++r.pos;
    if (c == ')') {
        EmitOperators(ev, 0, false);
        if (ev.pending.empty() || ev.pending.back().kind != PENDING_OPEN) return r.Fail("unexpected ')'", at);
        ev.pending.pop_back();
        CloseOperand(ev);
        return true;
    }
    if (c == '=') {
        done = true;
        return ReadResultBases(r, ev.parsed);
    }
    const OPERATOR_ROW* row = OperatorOf(c);
    if (row == nullptr) return r.Fail("unknown operator " + Quoted(c), at);
    const OPER oper = row->operation;
    EmitOperators(ev, Precedence(oper), GroupsRight(oper));
    ev.pending.push_back(PENDING{PENDING_OPERATOR, oper, at});
    after = r.text.substr(at, 1);
    complete = false;
    return true;
}

// The whole expression into ev.parsed, operators in postfix order.
bool ReadExpression(READER& r, EVALUATOR& ev) {
    ev.parsed.steps.clear();
    ev.parsed.result_bases.clear();
    ev.parsed.first_base = 10;
    ev.pending.clear();
    WORD_PROBE word;
    std::string_view after;
    bool complete = false;
    bool done = false;
    while (!done) {
        if (!complete) {
            if (!ReadOperandPart(r, ev, word, after, complete)) return false;
        } else if (!ReadAfterOperand(r, ev, after, complete, done)) {
            return false;
        }
    }
    EmitOperators(ev, 0, false);
    if (!ev.pending.empty()) return r.Fail("unclosed '('", ev.pending.back().pos);
    return true;
}

// A calculator message (code page 437) in the output's character set.
std::string Transcoded(const std::string& message, bool utf8) {
    std::string out;
    for (const char c : message) {
        const auto code = static_cast<uint8_t>(c);
        if (code < 0x80) {
            out += c;
        } else if (!utf8) {
            out += Cp437ToAscii(code);
        } else {
            AppendCp437Utf8(out, code);
        }
    }
    return out;
}

// A line's value is positive when it is zero, as every refresh makes it.
void ZeroPositive(VALUE& v) {
    if (v.integ == 0 && v.fract == 0) v.sign = POS;
}

// Alt-1 on a line: the reciprocal of the magnitude, or, right after an
// inversion, the value before it.
ERROR Invert(VALUE& v) {
    if (v.inverted) {
        v.integ = v.before_integ;
        v.fract = v.before_fract;
        v.inverted = false;
        return OK;
    }
    const int32_t integ = v.integ;
    const EXTENDED fract = v.fract;
    const ERROR code = Inverse(&v.integ, &v.fract);
    if (code != OK) return code;
    v.inverted = true;
    v.before_integ = integ;
    v.before_fract = fract;
    return OK;
}

// a OP b with a in OP_1, b in OP_2, into the result line; its value is
// passed on whole, as ctrl-F3 passes it.
ERROR Operate(VALUE& a, const VALUE& b, OPER operation) {
    INTEGS integ{a.integ, b.integ, 0};
    FRACTS fract{a.fract, b.fract, 0};
    SIGNS sign{a.sign, b.sign, POS};
    const ERROR code = FinallyCalculate(integ, fract, sign, operation);
    if (code != OK) return code;
    a = VALUE{integ[RES], fract[RES], sign[RES]};
    ZeroPositive(a);
    return OK;
}

// Run the steps; on an error, its code and the base its message names.
ERROR Calculate(EVALUATOR& ev, int result_base, int& error_base) {
    std::vector<VALUE>& stack = ev.stack;
    stack.clear();
    error_base = result_base;
    for (const STEP& step : ev.parsed.steps) {
        switch (step.kind) {
        case PUSH_NUMBER:
            if (step.code != OK) {
                error_base = step.base;
                return step.code;
            }
            stack.push_back(VALUE{step.integ, step.fract, step.sign});
            ZeroPositive(stack.back());
            break;
        case NEGATE:
            stack.back().sign = Negated(stack.back().sign);
            ZeroPositive(stack.back());
            break;
        case INVERT:
            if (const ERROR code = Invert(stack.back()); code != OK) return code;
            break;
        case OPERATE: {
            const VALUE b = stack.back();
            stack.pop_back();
            if (const ERROR code = Operate(stack.back(), b, step.operation); code != OK) return code;
            break;
        }
        }
    }
    return OK;
}

}  // namespace

EVAL_STATUS EvaluateInto(EVALUATOR& ev, std::string_view expression, const EVAL_OPTIONS& options, std::string& out) {
    READER r{expression, 0, {}, 0};
    if (!ReadExpression(r, ev)) {
        ev.message = "cannot read '" + EscapeControls(expression) + "': " + r.error + " at column " +
                     std::to_string(r.error_pos + 1);
        return EVAL_MALFORMED;
    }
    if (ev.parsed.result_bases.empty()) ev.parsed.result_bases.push_back(ev.parsed.first_base);
    int error_base = 0;
    if (const ERROR code = Calculate(ev, ev.parsed.result_bases.front(), error_base); code != OK) {
        ev.message = Transcoded(ErrorMessage(code, error_base, '\0'), options.utf8);
        return EVAL_FAILED;
    }
    const VALUE& v = ev.stack.back();
    AppendNumberTexts(v.integ, v.fract, v.sign, ev.parsed.result_bases, options.num_case, out);
    return EVAL_OK;
}

EVAL_RESULT Evaluate(std::string_view expression, const EVAL_OPTIONS& options) {
    EVALUATOR ev;
    std::string text;
    const EVAL_STATUS status = EvaluateInto(ev, expression, options, text);
    return EVAL_RESULT{status, status == EVAL_OK ? text : ev.message};
}

bool IsAllSpace(std::string_view text) { return std::all_of(text.begin(), text.end(), IsSpace); }
