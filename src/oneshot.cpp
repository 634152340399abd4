// One-shot calculations (tervan -e): the expression reader, the calculation
// on a calculator state of its own, and the printing of results and errors.
#include "oneshot.h"

#include <langinfo.h>

#include <algorithm>
#include <cstring>

#include "arith/arith.h"
#include "number/convert.h"
#include "number/opertable.h"
#include "options.h"
#include "term/cp437.h"
#include "term/terminal.h"
#include "screen/errors.h"
#include "screen/refresh.h"

namespace {

// Longest line read from standard input; a longer one is refused whole and
// memory stays bounded whatever the input.
constexpr size_t MAX_LINE = 4096;

// One number of an expression as the user typed it: its digits are checked
// against its base but not yet read.
struct OPERAND {
    bool invert = false;  // written "inv A"
    SIGN sign = POS;
    std::string_view integer;
    std::string_view fraction;
    int base = 10;
};

struct EXPRESSION {
    OPERAND a;
    OPERAND b;
    bool has_b = false;
    OPER operation = NUL;
    int result_base = 0;      // 0: the base of A
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The row of an operator character; the blank, which chooses no operation
// on the calculator, is none here.
const OPERATOR_ROW* OperatorOf(char c) {
    const OPERATOR_ROW* row = OperatorOfChar(c);
    return row == nullptr || row->operation == NUL ? nullptr : row;
}

// Reads an expression left to right; every step returns what is wrong, or
// an empty text.
struct READER {
    std::string_view text;
    size_t pos = 0;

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
    // "inv" as a word: followed by the end, a blank or a sign, never by what
    // would continue a number (inv@36 is a number of base 36).
    bool TakeInv() {
        if (text.substr(pos, 3) != "inv") return false;
        if (pos + 3 < text.size()) {
            char next = text[pos + 3];
            if (IsAlnum(next) || next == '.' || next == '@') return false;
        }
        pos += 3;
        return true;
    }
};

// One character in quotes; a byte of a multi-byte character shows as \xNN.
std::string Quoted(char c) {
    const auto code = static_cast<uint8_t>(c);
    if (code < 0x80) return "'" + EscapeControls(std::string_view(&c, 1)) + "'";
    char escaped[7];
    std::snprintf(escaped, sizeof escaped, "'\\x%02x'", code);
    return escaped;
}

// "@BASE" once the '@' is taken: a decimal base from 2 to 36.
std::string ReadBase(READER& r, int& base) {
    r.SkipSpace();
    std::string_view digits = r.TakeAlnum();
    if (digits.empty()) return "a base from 2 to 36 must follow '@'";
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9' || value > MAX_BASE) return "base '" + std::string(digits) + "' is outside 2..36";
        value = value * 10 + (c - '0');
    }
    if (value < MIN_BASE || value > MAX_BASE) return "base '" + std::string(digits) + "' is outside 2..36";
    base = value;
    return "";
}

std::string CheckDigits(std::string_view digits, int base) {
    for (char c : digits) {
        if (!IsDigitOf(c, base)) return "digit " + Quoted(c) + " is outside base " + std::to_string(base);
    }
    return "";
}

// [inv] [+|-]DIGITS[.DIGITS][@BASE]; after names what came before, for the
// message when the number is missing.
std::string ReadOperand(READER& r, OPERAND& op, const std::string& after) {
    r.SkipSpace();
    if (r.TakeInv()) {
        op.invert = true;
        r.SkipSpace();
    }
    if (!r.AtEnd() && (r.Peek() == '+' || r.Peek() == '-')) {
        op.sign = r.Peek() == '-' ? NEG : POS;
        ++r.pos;
        r.SkipSpace();
    }
    op.integer = r.TakeAlnum();
    bool point = !r.AtEnd() && r.Peek() == '.';
    if (point) {
        ++r.pos;
        op.fraction = r.TakeAlnum();
    }
    if (op.integer.empty() && op.fraction.empty()) {
        if (op.invert) return "a number is missing after 'inv'";
        return after.empty() ? "a number is missing" : "a number is missing after " + after;
    }
    r.SkipSpace();
    if (!r.AtEnd() && r.Peek() == '@') {
        ++r.pos;
        if (std::string error = ReadBase(r, op.base); !error.empty()) return error;
    }
    if (std::string error = CheckDigits(op.integer, op.base); !error.empty()) return error;
    if (std::string error = CheckDigits(op.fraction, op.base); !error.empty()) return error;
    if (op.fraction.size() > size_t{FRACT_DIGITS}) return "more than 11 fraction digits";
    return "";
}

std::string ReadExpression(std::string_view text, EXPRESSION& e) {
    READER r{text};
    if (std::string error = ReadOperand(r, e.a, ""); !error.empty()) return error;
    r.SkipSpace();
    if (!r.AtEnd() && r.Peek() != '=') {
        const char c = r.Peek();
        const OPERATOR_ROW* row = OperatorOf(c);
        if (row == nullptr) return "unknown operator " + Quoted(c);
        e.operation = row->operation;
        ++r.pos;
        e.has_b = true;
        if (std::string error = ReadOperand(r, e.b, Quoted(c)); !error.empty()) return error;
        r.SkipSpace();
    }
    if (!r.AtEnd() && r.Peek() == '=') {
        ++r.pos;
        r.SkipSpace();
        if (!r.AtEnd() && r.Peek() == '@') {
            ++r.pos;
            if (std::string error = ReadBase(r, e.result_base); !error.empty()) return error;
            r.SkipSpace();
        }
    }
    if (!r.AtEnd()) return "unexpected " + Quoted(r.Peek());
    return "";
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
            // Every glyph of the messages lies below U+0800: two bytes.
            const char32_t u = Cp437ToUnicode(code);
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

EVAL_RESULT Failed(ERROR code, int base, const EVAL_OPTIONS& options) {
    return EVAL_RESULT{EVAL_FAILED, Transcoded(ErrorMessage(code, base, '\0'), options.utf8)};
}

// Put an operand into line l as typing it would: its digits read by the
// calculator's conversions, its sign, a zero made positive by the rendering,
// then Alt-1's inversion when asked for.
EVAL_RESULT LoadOperand(CALC_STATE& state, int l, const OPERAND& op, const EVAL_OPTIONS& options) {
    state.base[l] = static_cast<int8_t>(op.base);
    ERROR code = ToIntDecimal(op.integer, op.base, &state.integ[l]);
    if (code == OK) code = ToFracDecimal(op.fraction, op.base, &state.fract[l]);
    if (code != OK) return Failed(code, op.base, options);
    state.num_sign[l] = op.sign;
    RenderLine(state, l);
    if (op.invert) {
        code = Inverse(&state.integ[l], &state.fract[l]);
        if (code != OK) return Failed(code, op.base, options);
        RenderLine(state, l);
    }
    return EVAL_RESULT{EVAL_OK, ""};
}

// The result line without its padding: the sign when it is a minus, the
// integer digits, and the fraction digits unless they are a lone zero.
std::string UnpaddedLineText(const CALC_STATE& state, int l) {
    std::string text;
    if (state.num_sign_char[l] == '-') text += '-';
    text += DigitView(state.num[l][INTEG]);
    std::string_view fraction = DigitView(state.num[l][FRACT]);
    if (fraction != "0") {
        text += '.';
        text += fraction;
    }
    return text;
}

enum LINE_READ : int16_t { LINE_OK, LINE_TOO_LONG, NO_LINE };

// One line of in without its newline, at most MAX_LINE characters kept.
LINE_READ ReadLine(std::FILE* in, std::string& line) {
    line.clear();
    bool too_long = false;
    int c = std::fgetc(in);
    if (c == EOF) return NO_LINE;
    for (; c != EOF && c != '\n'; c = std::fgetc(in)) {
        if (line.size() < MAX_LINE) line += static_cast<char>(c);
        else too_long = true;
    }
    return too_long ? LINE_TOO_LONG : LINE_OK;
}

bool IsAllSpace(std::string_view text) { return std::all_of(text.begin(), text.end(), IsSpace); }

// Print one outcome; returns its status.
int Report(const EVAL_RESULT& result, std::FILE* out, std::FILE* err) {
    if (result.status == EVAL_OK) {
        std::fprintf(out, "%s\n", result.text.c_str());
    } else {
        std::fflush(out);  // keep results and errors in order where both go to one place
        std::fprintf(err, "tervan: %s\n", result.text.c_str());
    }
    return result.status;
}

int RunStandardInput(const EVAL_OPTIONS& options, std::FILE* in, std::FILE* out, std::FILE* err) {
    int worst = EVAL_OK;
    std::string line;
    for (LINE_READ read = ReadLine(in, line); read != NO_LINE; read = ReadLine(in, line)) {
        if (read == LINE_TOO_LONG) {
            EVAL_RESULT refused{EVAL_MALFORMED, "cannot read a line of more than " + std::to_string(MAX_LINE) +
                                                     " characters"};
            worst = std::max(worst, Report(refused, out, err));
            continue;
        }
        if (IsAllSpace(line)) continue;
        worst = std::max(worst, Report(Evaluate(line, options), out, err));
    }
    return worst;
}

}  // namespace

EVAL_RESULT Evaluate(std::string_view expression, const EVAL_OPTIONS& options) {
    EXPRESSION e;
    if (std::string error = ReadExpression(expression, e); !error.empty()) {
        return EVAL_RESULT{EVAL_MALFORMED, "cannot read '" + EscapeControls(expression) + "': " + error};
    }
    CALC_STATE state;
    InitState(state);
    state.num_case = options.num_case;
    // A alone is the calculator's copy of the second operand into the result.
    if (EVAL_RESULT r = LoadOperand(state, e.has_b ? OP_1 : OP_2, e.a, options); r.status != EVAL_OK) return r;
    if (e.has_b) {
        if (EVAL_RESULT r = LoadOperand(state, OP_2, e.b, options); r.status != EVAL_OK) return r;
    }
    state.base[RES] = static_cast<int8_t>(e.result_base != 0 ? e.result_base : e.a.base);
    const ERROR code = FinallyCalculate(state.integ, state.fract, state.num_sign, e.operation);
    if (code != OK) return Failed(code, state.base[RES], options);
    RenderLine(state, RES);
    return EVAL_RESULT{EVAL_OK, UnpaddedLineText(state, RES)};
}

int RunOneShot(std::span<const std::string> expressions, const EVAL_OPTIONS& options, std::FILE* in,
               std::FILE* out, std::FILE* err) {
    int worst = EVAL_OK;
    for (const std::string& expression : expressions) {
        if (expression == "-") worst = std::max(worst, RunStandardInput(options, in, out, err));
        else worst = std::max(worst, Report(Evaluate(expression, options), out, err));
    }
    if (std::fflush(out) != 0 || std::ferror(out) != 0) {
        std::fprintf(err, "tervan: cannot write the results\n");
        worst = std::max(worst, static_cast<int>(EVAL_FAILED));
    }
    return worst;
}

bool LocaleWritesUtf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}
