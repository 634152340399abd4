// One-shot calculations: expressions with their outputs and exit statuses,
// the command line, standard input, and the same calculations typed into the
// full-screen program.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "harness.h"
#include "oneshot.h"
#include "options.h"
#include "platform/keyboard.h"

namespace {

const EVAL_OPTIONS UTF8{UPPER, true};

struct EVAL_CASE {
    const char* expression;
    int status;
    const char* text;
};

void CheckTable(const std::vector<EVAL_CASE>& cases, const EVAL_OPTIONS& options) {
    for (const EVAL_CASE& c : cases) {
        EVAL_RESULT r = Evaluate(c.expression, options);
        EXPECT_EQ(r.status, c.status) << c.expression;
        EXPECT_EQ(r.text, c.text) << c.expression;
    }
}

TEST(Evaluate, ResultsAsTheResultLineShowsThem) {
    CheckTable(
        {
            // The documented examples.
            {"255 = @16", 0, "FF"},
            {"ff@16 + 17@8 = @10", 0, "270"},
            {"1 / 7 = @7", 0, "0.1"},
            {"0.1 = @3", 0, "0.00220022002"},
            {"2 ^ 0.5", 0, "1.41421356237"},
            // Every operator, and a number alone.
            {"1.5 + 2.7", 0, "4.2"},
            {"3 - 0.25", 0, "2.75"},
            {"1.5 - 2.7", 0, "-1.2"},
            {"1a@16 * 5 = @2", 0, "10000010"},
            {"10 / 4", 0, "2.5"},
            {"-2 ^ 3", 0, "-8"},
            {"2 ^ -2", 0, "0.25"},
            {"2 ^ 1.5", 0, "2.82842712474"},
            {"9 ^ 0.5", 0, "3"},
            {"27 $ 3", 0, "3"},
            {"4 $ -2", 0, "0.5"},
            {"-8 $ 1", 0, "-8"},
            {"inv 4", 0, "0.25"},
            {"inv -8 = @2", 0, "-0.001"},
            {"inv 0.5 + 1", 0, "3"},
            {"6 * inv 3", 0, "2"},
            {"42", 0, "42"},
            // Bases 2, 10, 16, 36: the largest integer part in each.
            {"1111111111111111111111111111111@2 = @10", 0, "2147483647"},
            {"2147483647 = @2", 0, "1111111111111111111111111111111"},
            {"7fffffff@16 = @36", 0, "ZIK0ZJ"},
            {"zik0zj@36 = @16", 0, "7FFFFFFF"},
            {"0.8@16 = @2", 0, "0.1"},
            {"0.i@36", 0, "0.I"},
            // Signs: a minus shown for negatives, never for zero.
            {"-12.5", 0, "-12.5"},
            {"+7", 0, "7"},
            {"-0", 0, "0"},
            {"5 - 5", 0, "0"},
            {"-0.5 + 0.5", 0, "0"},
            {"-3 - -0.25", 0, "-2.75"},
            {"-0.1 ^ 3", 0, "-0.001"},
            // Fractions: truncated to eleven digits, trailing zeros dropped.
            {"2 / 3", 0, "0.66666666666"},
            {"1 / 3 = @3", 0, "0.1"},
            {".5", 0, "0.5"},
            {"5.", 0, "5"},
            {"0.500", 0, "0.5"},
            {"1 - 0.00000000001", 0, "0.99999999999"},
            {"2 ^ -30", 0, "0.00000000093"},
            // Fractions whose digits carry: into the integer part, and past
            // the largest integer part (shown as the largest value).
            {"0.89463@12 + 0.32759@12", 0, "1"},
            {"0.89463@12 + 0.32759@12 = @10", 0, "1"},
            {"zik0zj.w3uai@36 + 0.3w5pi@36", 0, "ZIK0ZJ.ZZZZZZZZZZZ"},
            // White space is optional, digits read in either case.
            {"ff@16+17@8=@10", 0, "270"},
            {"  1 +\t2  ", 0, "3"},
            {"inv@36", 0, "INV"},
            {"000000000000000000000000000000000000000001", 0, "1"},
        },
        UTF8);
}

TEST(Evaluate, CalculatorErrorsGiveTheMessageOfRow25) {
    const char* zero = "Naughty. Trying to divide by zero, aren't we?";
    const char* small = "You are using a fraction too small to be accurately handled by Tervan; sorry...";
    const char* root = "You are attemping to root a number below zero, take care you don't freeze...";
    CheckTable(
        {
            {"1 / 0", 1, zero},
            {"0 ^ -2", 1, zero},
            {"0 ^ -0.5", 1, zero},
            {"inv 0", 1, zero},
            {"7 / 5.0000000001", 1, small},
            {"inv 0.0000000001", 1, small},
            {"1.0000000001 ^ -1", 1, small},
            {"-4 ^ 0.5", 1, root},
            {"-8 $ 3", 1, root},
            // Too big: the base named is the result's.
            {"2147483647 + 1", 1, "Result is out of bounds; Range for base 10 is ±2147483647"},
            {"7fffffff@16 + 1", 1, "Result is out of bounds; Range for base 16 is ±7FFFFFFF"},
            {"2 ^ 31 = @36", 1, "Result is out of bounds; Range for base 36 is ±ZIK0ZJ"},
            {"10 ^ -10 = @2", 1, "Result is out of bounds; Range for base 2 is ±1111111111111111111111111111111"},
            {"46341 * 46341", 1, "Result is out of bounds; Range for base 10 is ±2147483647"},
            // A number beyond the integer range, as typing it is refused.
            {"2147483648", 1, "Number is out of bounds; Range for base 10 is ±2147483647"},
            {"1 + 80000000@16", 1, "Number is out of bounds; Range for base 16 is ±7FFFFFFF"},
        },
        UTF8);
    EXPECT_EQ(Evaluate("2147483648", EVAL_OPTIONS{UPPER, false}).text,
              "Number is out of bounds; Range for base 10 is +2147483647");
}

TEST(Evaluate, MalformedExpressionsSayWhatIsWrong) {
    CheckTable(
        {
            {"5 % 3", 2, "cannot read '5 % 3': unknown operator '%' at column 3"},
            {"5 x 3", 2, "cannot read '5 x 3': unknown operator 'x' at column 3"},
            {"1g@16", 2, "cannot read '1g@16': digit 'g' is outside base 16 at column 2"},
            {"12a", 2, "cannot read '12a': digit 'a' is outside base 10 at column 3"},
            {"0.12@2", 2, "cannot read '0.12@2': digit '2' is outside base 2 at column 4"},
            {"1 + 9@8", 2, "cannot read '1 + 9@8': digit '9' is outside base 8 at column 5"},
            {"5@37", 2, "cannot read '5@37': base '37' is outside 2..36 at column 3"},
            {"1@1", 2, "cannot read '1@1': base '1' is outside 2..36 at column 3"},
            {"1@0x10", 2, "cannot read '1@0x10': base '0x10' is outside 2..36 at column 3"},
            {"1@99999999999", 2, "cannot read '1@99999999999': base '99999999999' is outside 2..36 at column 3"},
            {"1 = @37", 2, "cannot read '1 = @37': base '37' is outside 2..36 at column 6"},
            {"1@", 2, "cannot read '1@': a base from 2 to 36 must follow '@' at column 3"},
            {"", 2, "cannot read '': a number is missing at column 1"},
            {"-", 2, "cannot read '-': a number is missing at column 2"},
            {".", 2, "cannot read '.': a number is missing at column 1"},
            {"1 +", 2, "cannot read '1 +': a number is missing after '+' at column 4"},
            {"inv", 2, "cannot read 'inv': a number is missing after 'inv' at column 4"},
            {"1 = 16", 2, "cannot read '1 = 16': unexpected '1' at column 5"},
            {"1 \xc3\x97 2", 2, "cannot read '1 \xc3\x97 2': unknown operator '\\xc3' at column 3"},
            {"1\x1b[2J", 2, "cannot read '1\\e[2J': unknown operator '\\e' at column 2"},
            // Format characters (U+202E, U+200B, U+FEFF) would reorder or hide the text.
            {"1\xe2\x80\xae + 2", 2, "cannot read '1\\xe2\\x80\\xae + 2': unknown operator '\\xe2' at column 2"},
            {"\xef\xbb\xbf" "1", 2, "cannot read '\\xef\\xbb\\xbf1': unexpected '\\xef' at column 1"},
            {"1 + 2\xe2\x80\x8b", 2, "cannot read '1 + 2\\xe2\\x80\\x8b': unknown operator '\\xe2' at column 6"},
        },
        UTF8);
}

TEST(Evaluate, PrecedenceAndGrouping) {
    CheckTable(
        {
            {"1 + 2 * 3", 0, "7"},
            {"2 * 3 + 1", 0, "7"},
            {"8 - 2 ^ 2", 0, "4"},
            {"2 * 3 ^ 2", 0, "18"},
            {"2 ^ 2 * 3", 0, "12"},
            {"1 + 12 / 4 - 2", 0, "2"},
            {"1 + 2 - 3 * 4 / 2 ^ 2 $ 1", 0, "0"},
            // Sums and products group to the left, powers and roots to the right.
            {"10 - 4 - 3", 0, "3"},
            {"8 - 2 + 1", 0, "7"},
            {"100 / 10 / 5", 0, "2"},
            {"8 / 2 * 4", 0, "16"},
            {"2 ^ 3 ^ 2", 0, "512"},
            {"64 $ 2 $ 1", 0, "8"},
            {"16 $ 2 ^ 2", 0, "2"},
            {"2 ^ 4 $ 2", 0, "4"},
            // Each result goes on unrounded, as ctrl-F3 passes it: the typed
            // eleven digits give less.
            {"1 / 3 * 3", 0, "1"},
            {"0.33333333333 * 3", 0, "0.99999999999"},
            {"(2 ^ 0.5) ^ 2", 0, "2"},
        },
        UTF8);
}

TEST(Evaluate, Parentheses) {
    CheckTable(
        {
            {"(1 + 2) * 3", 0, "9"},
            {"2 * (3 + 4)", 0, "14"},
            {"10 - (4 - 3)", 0, "9"},
            {"100 / (10 / 5)", 0, "50"},
            {"(2 ^ 3) ^ 2", 0, "64"},
            {"((1 + 2) * (3 + 4)) - 1", 0, "20"},
            {"( 7 )", 0, "7"},
            {"((((((((((1))))))))))", 0, "1"},
            {"(ff@16) + 1", 0, "100"},
            {"(1+2)*(3+4)^2", 0, "147"},
        },
        UTF8);
}

TEST(Evaluate, EveryOperatorInsideAChain) {
    CheckTable(
        {
            {"1 + 2 + 3", 0, "6"},
            {"10 - 3 - 2 - 0.5", 0, "4.5"},
            {"2 * 3 * 4", 0, "24"},
            {"100 / 5 / 4", 0, "5"},
            {"2 ^ 2 ^ 3", 0, "256"},
            {"4096 $ 3 $ 1", 0, "16"},
            {"ff@16 + 1 - 1@2 = @16", 0, "FF"},
            {"1 + 1 * 2 - 6 / 3 + 2 ^ 3 - 27 $ 3", 0, "6"},
        },
        UTF8);
}

TEST(Evaluate, SignsBelongToTheirNumberAndNegateAParenthesis) {
    CheckTable(
        {
            {"-2 ^ 2", 0, "4"},
            {"- 2 ^ 2", 0, "4"},
            {"-(2 ^ 2)", 0, "-4"},
            {"-(2) ^ 2", 0, "4"},
            {"-2 ^ 3", 0, "-8"},
            {"2 ^ -1", 0, "0.5"},
            {"-(-3)", 0, "3"},
            {"+(3)", 0, "3"},
            {"-(1 - 1)", 0, "0"},
            {"1 - -1", 0, "2"},
            {"1--1", 0, "2"},
            {"2*-3", 0, "-6"},
            {"-ff@16 - 1", 0, "-100"},
            // inv: the reciprocal of what follows, in every spelling; again
            // right away, Alt-1 gives the value back.
            {"inv4", 0, "0.25"},
            {"INV 4", 0, "0.25"},
            {"Inv(4)", 0, "0.25"},
            {"inv(1 + 3) * 2", 0, "0.5"},
            {"inv 4 ^ 2", 0, "0.0625"},
            {"inv -4", 0, "-0.25"},
            {"-inv 4", 0, "-0.25"},
            {"inv .5", 0, "2"},
            {"inv inv 3", 0, "3"},
            {"invff@16", 0, "0.0101010101"},
            // A word that reads in its base is a number.
            {"inv4@36", 0, "INV4"},
            {"INV@36", 0, "INV"},
            {"INV @32", 0, "INV"},
            {"-INV @32+35.963@10 = @18", 0, "-352B.0BHE20535B1"},
            {"inv\t @36 = @10", 0, "24187"},
            {"inv.8 @36", 0, "INV.8"},
            {"inv 4 @36", 0, "0.9"},
            {"inv @10", 2, "cannot read 'inv @10': unexpected '@' at column 5"},
            // A chain of inversions, each a word of its own only without @BASE.
            {"invinvinv4", 0, "0.25"},
            {"invinv@36", 0, "INVINV"},
            {"inv invinv@36", 0, "0.000001XFW3M"},
        },
        UTF8);
}

TEST(Evaluate, BasePrefixesAndDroppedFractionDigits) {
    CheckTable(
        {
            {"0x1F.8", 0, "31.5"},
            {"0X1f", 0, "31"},
            {"0o17", 0, "15"},
            {"0O17.4", 0, "15.5"},
            {"0b101", 0, "5"},
            {"0B101.1", 0, "5.5"},
            {"-0x10", 0, "-16"},
            {"0x.8", 0, "0.5"},
            {"0xff = @16", 0, "FF"},
            {"10@16 + 0x10", 0, "20"},
            {"0x10 + 10@16", 0, "32"},
            // With @BASE the digits are read in that base, the 'b' a digit.
            {"0b1@16", 0, "B1"},
            // Fraction digits beyond the eleventh are dropped, not rounded.
            {"0.123456789019", 0, "0.12345678901"},
            {"0.11111111111111111@2 = @2", 0, "0.11111111111"},
            {"0.8000000000009@16 = @16", 0, "0.8"},
        },
        UTF8);
}

TEST(Evaluate, SeveralResultBasesOnOneLine) {
    CheckTable(
        {
            {"255 = @2 @8 @16", 0, "11111111 377 FF"},
            {"255=@2@8", 0, "11111111 377"},
            {"255 = @16 @16", 0, "FF FF"},
            {"-1.5 = @2 @10", 0, "-1.1 -1.5"},
            {"0x7fffffff = @36 @10", 0, "ZIK0ZJ 2147483647"},
            {"1 =", 0, "1"},
        },
        UTF8);
    CheckTable({{"255 = @16 @36", 0, "ff 73"}}, EVAL_OPTIONS{LOWER, true});
}

TEST(Evaluate, SyntaxErrorsNameTheColumn) {
    CheckTable(
        {
            {"1 + * 2", 2, "cannot read '1 + * 2': unexpected '*' at column 5"},
            {"(1 + 2", 2, "cannot read '(1 + 2': unclosed '(' at column 1"},
            {"2 * ((1 + 2) + (3", 2, "cannot read '2 * ((1 + 2) + (3': unclosed '(' at column 16"},
            {"1 + 2)", 2, "cannot read '1 + 2)': unexpected ')' at column 6"},
            {"()", 2, "cannot read '()': unexpected ')' at column 2"},
            {"(", 2, "cannot read '(': a number is missing after '(' at column 2"},
            {"   ", 2, "cannot read '   ': a number is missing at column 4"},
            {"2 ^ (1 + 2) 3", 2, "cannot read '2 ^ (1 + 2) 3': unknown operator '3' at column 13"},
            {"--2", 2, "cannot read '--2': unexpected '-' at column 2"},
            {"-", 2, "cannot read '-': a number is missing at column 2"},
            {"- )", 2, "cannot read '- )': unexpected ')' at column 3"},
            {"inv +", 2, "cannot read 'inv +': a number is missing at column 6"},
            {"= @2", 2, "cannot read '= @2': unexpected '=' at column 1"},
            {"1 = @2 @99", 2, "cannot read '1 = @2 @99': base '99' is outside 2..36 at column 9"},
            {"1 = @16 @", 2, "cannot read '1 = @16 @': a base from 2 to 36 must follow '@' at column 10"},
            {"1 = @16 x", 2, "cannot read '1 = @16 x': unexpected 'x' at column 9"},
            {"inv@37", 2, "cannot read 'inv@37': base '37' is outside 2..36 at column 5"},
            {"0x", 2, "cannot read '0x': digits must follow '0x' at column 3"},
            {"-0B", 2, "cannot read '-0B': digits must follow '0B' at column 4"},
            {"0xg", 2, "cannot read '0xg': digit 'g' is outside base 16 at column 3"},
            {"0b12", 2, "cannot read '0b12': digit '2' is outside base 2 at column 4"},
            {"0x1f@16", 2, "cannot read '0x1f@16': digit 'x' is outside base 16 at column 2"},
            // Reading comes first: a calculation error before it does not count.
            {"1 / 0 +", 2, "cannot read '1 / 0 +': a number is missing after '+' at column 8"},
        },
        UTF8);
}

TEST(Evaluate, TheFirstCalculationErrorEndsTheExpression) {
    const char* zero = "Naughty. Trying to divide by zero, aren't we?";
    CheckTable(
        {
            {"1 + 1 / 0", 1, zero},
            {"inv (1 - 1)", 1, zero},
            {"1 / 0 + 2147483648", 1, zero},
            {"2147483648 + 1 / 0", 1, "Number is out of bounds; Range for base 10 is ±2147483647"},
            {"2147483647 + 1 - 1", 1, "Result is out of bounds; Range for base 10 is ±2147483647"},
            {"ff@16 * ff@16 * ff@16 * ff@16", 1, "Result is out of bounds; Range for base 16 is ±7FFFFFFF"},
            {"(0 - 4) ^ 0.5 + 1", 1, "You are attemping to root a number below zero, take care you don't freeze..."},
            // The result line's base is the first one asked for.
            {"2 ^ 31 = @36 @2", 1, "Result is out of bounds; Range for base 36 is ±ZIK0ZJ"},
        },
        UTF8);
}

TEST(Evaluate, LowerCaseDigits) {
    CheckTable({{"255 = @16", 0, "ff"}, {"-ZIK0ZJ.I@36", 0, "-zik0zj.i"}}, EVAL_OPTIONS{LOWER, true});
}

struct ARGS_CASE {
    std::vector<const char*> args;
    int16_t action;
    std::vector<std::string> expressions;
    bool lower;
    const char* error;
};

TEST(Options, ParseTheCommandLine) {
    const ARGS_CASE cases[] = {
        {{}, RUN_CALCULATOR, {}, false, ""},
        {{"--help"}, SHOW_HELP, {}, false, ""},
        {{"-h"}, SHOW_HELP, {}, false, ""},
        {{"--version"}, SHOW_VERSION, {}, false, ""},
        {{"-e", "1+2"}, EVALUATE, {"1+2"}, false, ""},
        {{"--eval", "1", "--lower", "-e", "-", "--eval=2"}, EVALUATE, {"1", "-", "2"}, true, ""},
        {{"-e", "--help"}, EVALUATE, {"--help"}, false, ""},
        {{"-x"}, USAGE_ERROR, {}, false, "unknown option '-x'"},
        {{"1+2"}, USAGE_ERROR, {}, false, "unknown option '1+2'"},
        {{"\x1b]0;owned\x07"}, USAGE_ERROR, {}, false, "unknown option '\\e]0;owned\\x07'"},
        {{"-e", "1", "--bogus", "--help"}, USAGE_ERROR, {}, false, "unknown option '--bogus'"},
        {{"-e"}, USAGE_ERROR, {}, false, "option '-e' needs an expression"},
        {{"--eval"}, USAGE_ERROR, {}, false, "option '--eval' needs an expression"},
        {{"--lower"}, USAGE_ERROR, {}, false, "option '--lower' needs -e"},
        // GNU forms: an argument joined to its option, abbreviations, "--".
        {{"-e1+1", "-e", "2", "--eval=3", "--eval", "4"}, EVALUATE, {"1+1", "2", "3", "4"}, false, ""},
        {{"--ev", "1", "--ev=2", "--lo", "-e-3"}, EVALUATE, {"1", "2", "-3"}, true, ""},
        {{"--he"}, SHOW_HELP, {}, false, ""},
        {{"--v"}, SHOW_VERSION, {}, false, ""},
        {{"-e", "1", "--"}, EVALUATE, {"1"}, false, ""},
        {{"-e", "1", "--", "-e", "2"}, USAGE_ERROR, {}, false, "unknown option '-e'"},
        {{"--", "foo"}, USAGE_ERROR, {}, false, "unknown option 'foo'"},
        {{"foo", "-e", "1"}, USAGE_ERROR, {}, false, "unknown option 'foo'"},
        {{"-xe", "1"}, USAGE_ERROR, {}, false, "unknown option '-x'"},
        {{"-e", "1", "--lower=x"}, USAGE_ERROR, {}, false, "unknown option '--lower=x'"},
        {{"--ev"}, USAGE_ERROR, {}, false, "option '--ev' needs an expression"},
        {{"-e1", "--eval"}, USAGE_ERROR, {}, false, "option '--eval' needs an expression"},
    };
    for (const ARGS_CASE& c : cases) {
        std::vector<const char*> argv = {"tervan"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        OPTIONS o = ParseOptions(static_cast<int>(argv.size()), argv.data());
        std::string label = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(o.action, c.action) << label;
        EXPECT_EQ(o.error, c.error) << label;
        if (c.action == USAGE_ERROR) continue;
        EXPECT_EQ(o.expressions, c.expressions) << label;
        EXPECT_EQ(o.lower, c.lower) << label;
    }
    EXPECT_NE(std::string(HELP).find("tervan(1)"), std::string::npos);
    // The usage error and --help name the quit keys as the calculator's own hint does.
    EXPECT_NE(std::string_view(HELP).find(QUIT_HINT), std::string::npos);
    EXPECT_NE(std::string_view(USAGE).find(QUIT_HINT), std::string::npos);
}

// A run of RunOneShot with its standard input, output and error as strings.
struct RUN {
    int status;
    std::string out;
    std::string err;
};

std::string Contents(std::FILE* f) {
    std::rewind(f);
    std::string text;
    for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) text += static_cast<char>(c);
    std::fclose(f);
    return text;
}

RUN RunWith(const std::vector<std::string>& expressions, const std::string& input) {
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    std::fputs(input.c_str(), in);
    std::rewind(in);
    int status = RunOneShot(expressions, UTF8, in, out, err);
    std::fclose(in);
    return RUN{status, Contents(out), Contents(err)};
}

TEST(RunOneShot, EachExpressionOneLineAndTheWorstStatus) {
    RUN all_good = RunWith({"1+1", "255 = @16"}, "");
    EXPECT_EQ(all_good.status, 0);
    EXPECT_EQ(all_good.out, "2\nFF\n");
    EXPECT_EQ(all_good.err, "");

    RUN mixed = RunWith({"1/0", "3", "1 % 2", "4"}, "");
    EXPECT_EQ(mixed.status, 2);
    EXPECT_EQ(mixed.out, "3\n4\n");
    EXPECT_EQ(mixed.err,
              "tervan: Naughty. Trying to divide by zero, aren't we?\n"
              "tervan: cannot read '1 % 2': unknown operator '%' at column 3\n");

    EXPECT_EQ(RunWith({"1/0", "2"}, "").status, 1);

    // Results and errors into one file keep their order.
    std::FILE* both = std::tmpfile();
    EXPECT_EQ(RunOneShot(std::vector<std::string>{"1", "1/0", "3", "4 +"}, UTF8, stdin, both, both), 2);
    EXPECT_EQ(Contents(both),
              "1\ntervan: Naughty. Trying to divide by zero, aren't we?\n3\n"
              "tervan: cannot read '4 +': a number is missing after '+' at column 4\n");
}

TEST(RunOneShot, StandardInputOneExpressionPerLineBlankLinesSkipped) {
    RUN r = RunWith({"1", "-", "9"}, "2+2\n\n   \n255 = @16\r\n1/0\nff@16\n7 * 6");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "1\n4\nFF\nFF\n42\n9\n");
    EXPECT_EQ(r.err, "tervan: Naughty. Trying to divide by zero, aren't we?\n");

    RUN long_line = RunWith({"-"}, std::string(5000, '1') + "\n1+1\n");
    EXPECT_EQ(long_line.status, 2);
    EXPECT_EQ(long_line.out, "2\n");
    EXPECT_EQ(long_line.err, "tervan: cannot read a line of more than 4096 characters\n");
}

TEST(RunOneShot, StandardInputReadInBlocks) {
    // Lines cross the blocks of 64 KiB; one line too long lies across the
    // first boundary, and the last line has no newline.
    std::string input;
    std::string expected;
    for (int i = 0; input.size() < 60000; ++i) {
        input += std::to_string(i) + " + 1\n";
        expected += std::to_string(i + 1) + "\n";
    }
    input += std::string(6000, '7') + "\n";
    for (int i = 0; i < 20000; ++i) input += "0x10 = @2 @16\n";
    for (int i = 0; i < 20000; ++i) expected += "10000 10\n";
    input += "2 * (3 + 4)";
    expected += "14\n";
    RUN r = RunWith({"-"}, input);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "tervan: cannot read a line of more than 4096 characters\n");
}

TEST(RunOneShot, AReadErrorIsAMessageAndStatus1) {
    std::FILE* directory = std::fopen("/", "r");
    ASSERT_NE(directory, nullptr);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(RunOneShot(std::vector<std::string>{"1", "-"}, UTF8, directory, out, err), 1);
    std::fclose(directory);
    EXPECT_EQ(Contents(out), "1\n");
    EXPECT_EQ(Contents(err), "tervan: cannot read standard input: Is a directory\n");
}

// The same calculation typed into the full-screen program.
struct OPERAND {
    std::string integer;
    std::string fraction;
    int base;
    bool negative;
    bool invert;
};

std::string Written(const OPERAND& op) {
    std::string text = op.invert ? "inv " : "";
    if (op.negative) text += '-';
    text += op.integer;
    if (!op.fraction.empty()) text += "." + op.fraction;
    return text + "@" + std::to_string(op.base);
}

// Type an operand into the current line: its base at the F5 prompt, the
// digits, F6 for the sign and Alt-1 for the inversion.
void TypeOperand(Harness& h, const OPERAND& op) {
    h.Press(Ext(F5)).Type(std::to_string(op.base)).Press(EnterPress());
    h.Type(op.integer);
    if (!op.fraction.empty()) h.Type("." + op.fraction);
    if (op.negative) h.Press(Ext(F6));
    if (op.invert) h.Press(Ext(alt1));
}

std::string Trim(const std::string& s) {
    size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The result line's text read off row 16: sign in column 17, the integer in
// 19-49, the fraction in 51-61.
std::string ResultLine(const Harness& h) {
    std::string row = h.RawRow(16);
    std::string text = row[16] == '-' ? "-" : "";
    text += Trim(row.substr(18, 31));
    std::string fraction = Trim(row.substr(50, 11));
    if (fraction != "0") text += "." + fraction;
    return text;
}

// What the program shows: the message if row 25 has one, else the result.
EVAL_RESULT Shown(Harness& h) {
    std::string message = Cp437ToUtf8(Trim(h.RawRow(25)));
    if (!message.empty()) return EVAL_RESULT{EVAL_FAILED, message};
    return EVAL_RESULT{EVAL_OK, ResultLine(h)};
}

class CaseMaker {
public:
    explicit CaseMaker(uint32_t seed) : rng_(seed) {}

    int Below(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

    int Base() {
        static const int COMMON[] = {2, 10, 16, 36};
        return Below(2) == 0 ? COMMON[Below(4)] : 2 + Below(35);
    }

    // Integer digits of a value up to limit, fraction digits up to eleven,
    // letters in either case.
    OPERAND Operand(uint32_t limit) {
        OPERAND op{};
        op.base = Base();
        uint32_t magnitude = static_cast<uint32_t>(Below(4)) * 10 + 1;  // 1, 11, 21, 31 bits
        uint32_t value = static_cast<uint32_t>(rng_() & ((magnitude >= 31) ? 0x7FFFFFFFu : (1u << magnitude) - 1));
        value = value % (limit + 1);
        op.integer = Digits(value, op.base);
        if (Below(4) == 0) op.integer = "";
        int fraction_digits = Below(3) == 0 ? 0 : 1 + Below(11);
        for (int i = 0; i < fraction_digits; ++i) op.fraction += DigitChar(Below(op.base));
        if (op.integer.empty() && op.fraction.empty()) op.integer = "0";
        op.negative = Below(3) == 0;
        op.invert = Below(6) == 0;
        return op;
    }

private:
    char DigitChar(int d) {
        char c = "0123456789abcdefghijklmnopqrstuvwxyz"[d];
        return (c >= 'a' && Below(2) == 0) ? static_cast<char>(c - 'a' + 'A') : c;
    }
    std::string Digits(uint32_t value, int base) {
        std::string text;
        do {
            text.insert(text.begin(), DigitChar(static_cast<int>(value % static_cast<uint32_t>(base))));
            value /= static_cast<uint32_t>(base);
        } while (value != 0);
        return text;
    }
    std::mt19937 rng_;
};

// Seeded random operands, operators and result bases, typed into the
// program and given to -e: the same result line or the same message.
TEST(OneShotAgreesWithTheCalculator, SeededRandomCalculations) {
    constexpr int CASES = 400;
    const char OPERATORS[] = {'+', '-', '*', '/', '^', '$', ' '};  // ' ': A alone
    CaseMaker make(20261222);
    int compared_errors = 0;
    for (int n = 0; n < CASES; ++n) {
        char op = OPERATORS[make.Below(7)];
        OPERAND a = make.Operand(0x7FFFFFFF);
        // Powers and roots repeat a multiplication per unit of the exponent:
        // keep it small enough for a quick test.
        OPERAND b = make.Operand(op == '^' || op == '$' ? 40 : 0x7FFFFFFF);
        int result_base = make.Base();
        std::string expression = Written(a);
        if (op != ' ') expression += std::string(" ") + op + " " + Written(b);
        expression += " = @" + std::to_string(result_base);
        SCOPED_TRACE(expression);

        // Each step ends on a refresh; a failed inversion leaves its message.
        Harness h;
        if (op == ' ') h.Press(Ext(DnArr));  // A alone is the copy of the second operand
        TypeOperand(h, a);
        EVAL_RESULT expected = Shown(h.Run());
        if (expected.status == EVAL_OK && op != ' ') {
            h.Press(Key(op));
            TypeOperand(h, b);
            expected = Shown(h.Run());
        }
        if (expected.status == EVAL_OK) {
            h.Press(Ext(DnArr)).Press(Ext(F5)).Type(std::to_string(result_base)).Press(EnterPress()).Type("=");
            expected = Shown(h.Run());
        }
        EVAL_RESULT got = Evaluate(expression, UTF8);
        EXPECT_EQ(got.status, expected.status);
        EXPECT_EQ(got.text, expected.text);
        if (expected.status != EVAL_OK) ++compared_errors;
    }
    EXPECT_GT(compared_errors, 10) << "the cases must reach the error messages too";
}

// Chains typed on the screen: each step puts the result so far into an
// operand line with ctrl-F3 (into OP_1 for "E op c", into OP_2 for
// "b op E"), or into both with F3 and shift-F3 for "E op E". The copy keeps
// the line's sign, so the line is given the sign first: a placeholder 1,
// negated with F6 when the result (or "-(E)") is negative.
class ChainTyper {
public:
    explicit ChainTyper(int result_base) {
        GoTo(RES);
        h_.Press(Ext(F5)).Type(std::to_string(result_base)).Press(EnterPress());
    }

    Harness& screen() { return h_; }

    void GoTo(LINE to) {
        h_.Run();
        while (h_.state.line < to) h_.Press(Ext(DnArr)).Run();
        while (h_.state.line > to) h_.Press(Ext(UpArr)).Run();
    }

    // Clear the current line and type the operand.
    void TypeInto(LINE l, const OPERAND& op) {
        GoTo(l);
        h_.Press(Ext(F9));
        TypeOperand(h_, op);
    }

    // Give the current line the sign a copy into it should have.
    void PrepareSign(SIGN sign) {
        h_.Press(Ext(F9)).Type("1");
        if (sign == NEG) h_.Press(Ext(F6));
    }

    SIGN ResultSign() {
        h_.Run();
        return h_.state.num_sign[RES];
    }
    int32_t ResultInteger() {
        h_.Run();
        return h_.state.integ[RES];
    }

private:
    Harness h_;
};

// An expression's text and the precedence of its last operation (4: a
// number or a parenthesis).
struct CHAIN_TEXT {
    std::string text;
    int level;
};

int LevelOf(char op) { return op == '^' || op == '$' ? 3 : (op == '*' || op == '/') ? 2 : 1; }
bool RightGrouping(char op) { return op == '^' || op == '$'; }

// The expression as an operand of op on the given side, in parentheses
// only where precedence and grouping need them.
std::string AsOperand(const CHAIN_TEXT& e, char op, bool left) {
    const int level = LevelOf(op);
    const bool needs = e.level < level || (e.level == level && RightGrouping(op) == left);
    return needs ? "(" + e.text + ")" : e.text;
}

enum STEP_FORM : int16_t { EXTEND_LEFT, EXTEND_RIGHT, SQUARE };

TEST(OneShotAgreesWithTheCalculator, SeededRandomChains) {
    constexpr int CHAINS = 300;
    const char OPERATORS[] = {'+', '-', '*', '/', '^', '$'};
    CaseMaker make(20261225);
    int compared_errors = 0;
    int long_chains = 0;
    int forms_seen[3] = {0, 0, 0};
    for (int n = 0; n < CHAINS; ++n) {
        const int result_base = make.Base();
        const std::string bases = " = @" + std::to_string(result_base);
        ChainTyper typer(result_base);
        Harness& h = typer.screen();

        char op = OPERATORS[make.Below(6)];
        const bool small = op == '^' || op == '$';  // powers repeat a multiplication per unit
        OPERAND a = make.Operand(0x7FFFFFFF);
        OPERAND b = make.Operand(small ? 40 : 0x7FFFFFFF);
        typer.TypeInto(OP_1, a);
        EVAL_RESULT expected = Shown(h.Run());
        if (expected.status == EVAL_OK) {
            typer.GoTo(OP_1);
            h.Press(Key(op));
            typer.TypeInto(OP_2, b);
            expected = Shown(h.Run());
        }
        if (expected.status == EVAL_OK) expected = Shown(h.Type("=").Run());
        CHAIN_TEXT chain{AsOperand({Written(a), 4}, op, true) + " " + op + " " + AsOperand({Written(b), 4}, op, false),
                         LevelOf(op)};
        int steps = 1;
        for (;;) {
            SCOPED_TRACE(chain.text + bases);
            EVAL_RESULT got = Evaluate(chain.text + bases, UTF8);
            ASSERT_EQ(got.status, expected.status);
            ASSERT_EQ(got.text, expected.text);
            if (expected.status != EVAL_OK) ++compared_errors;
            if (expected.status != EVAL_OK || steps == 5 || make.Below(5) == 0) break;

            ++steps;
            op = OPERATORS[make.Below(6)];
            const bool negate = make.Below(4) == 0;
            CHAIN_TEXT used = negate ? CHAIN_TEXT{"-(" + chain.text + ")", 4} : chain;
            const SIGN sign = negate ? Negated(typer.ResultSign()) : typer.ResultSign();
            auto form = static_cast<STEP_FORM>(make.Below(8) == 0 ? SQUARE : make.Below(2));
            // A result used as an exponent must be small.
            if (form == SQUARE && used.text.size() > 80) form = EXTEND_RIGHT;
            if (RightGrouping(op) && form != EXTEND_LEFT && typer.ResultInteger() > 40) form = EXTEND_LEFT;
            ++forms_seen[form];
            if (form == EXTEND_LEFT) {
                const OPERAND c = make.Operand(RightGrouping(op) ? 40 : 0x7FFFFFFF);
                chain = {AsOperand(used, op, true) + " " + op + " " + Written(c), LevelOf(op)};
                typer.TypeInto(OP_2, c);
                if (expected = Shown(h.Run()); expected.status != EVAL_OK) continue;  // its inversion failed
                h.Press(Key(op));  // from OP_2 the current line becomes OP_1
                typer.GoTo(OP_1);
                typer.PrepareSign(sign);
                h.Press(Ext(cF3));
            } else if (form == EXTEND_RIGHT) {
                const OPERAND c = make.Operand(0x7FFFFFFF);
                chain = {Written(c) + " " + op + " " + AsOperand(used, op, false), LevelOf(op)};
                typer.TypeInto(OP_1, c);
                if (expected = Shown(h.Run()); expected.status != EVAL_OK) continue;
                h.Press(Key(op));  // from OP_1 the current line becomes OP_2
                typer.GoTo(OP_2);
                typer.PrepareSign(sign);
                h.Press(Ext(cF3));
            } else {
                typer.GoTo(OP_1);
                typer.PrepareSign(sign);
                h.Press(Ext(F3)).Press(Key(op));
                typer.GoTo(OP_2);
                typer.PrepareSign(sign);
                h.Press(Ext(sF3)).Type("=");
                chain = {AsOperand(used, op, true) + " " + op + " " + AsOperand(used, op, false), LevelOf(op)};
            }
            expected = Shown(h.Run());
        }
        if (steps == 5) ++long_chains;
    }
    EXPECT_GT(compared_errors, 10) << "the chains must reach the error messages too";
    EXPECT_GT(long_chains, 10) << "chains of five operations";
    for (int seen : forms_seen) EXPECT_GT(seen, 10) << "every way of chaining";
}

}  // namespace
