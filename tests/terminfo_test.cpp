// Terminfo strings read without curses: parameter conversions that print a
// string are found wherever they hide, and padding is removed in every form.
#include <gtest/gtest.h>

#include <string>

#include "term/terminfo.h"

namespace {

struct FORMAT_CASE {
    const char* label;
    const char* format;
    // False as soon as one conversion takes a string parameter; %l counts too, since it takes a
    // string though it gives a number.
    bool numbers_only;
};

// The false rows put flags, a width or a precision between % and s, or a quoted or braced constant
// before it: in %'%'%p1%s the middle % is data, and a scan that took it for a start would lose
// step. In the true rows an s is plain text or an operand: %% uses up both signs, so the s after
// it is only printed, and %- is the subtraction unless a colon makes the minus a flag.
TEST(FormatsNumbersOnly, StringConversionsAreFound) {
    const FORMAT_CASE cases[] = {
        {"xterm cup", "\x1b[%i%p1%d;%p2%dH", true},
        {"xterm-256color setaf",
         "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", true},
        {"vt52 cup, %c and %' '", "\x1bY%p1%' '%+%c%p2%' '%+%c", true},
        {"hex, octal, width", "%p1%02x%p2%3o%p1%X%p1%:-5d%p1%#x%p1% d", true},
        {"variables", "%p1%Pa%ga%d%p2%PZ%gZ%d", true},
        {"%% is a percent sign", "100%%s", true},
        {"a lone % at the end", "\x1b[%p1%d%", true},
        {"%s", "\x1b[%p1%s;%p2%dH", false},
        {"%s in setaf", "\x1b[3%p1%sm", false},
        {"%10s", "\x1b[%p1%10s;%p2%dH", false},
        {"%:-10s", "\x1b[%p1%:-10s;%p2%dH", false},
        {"%.3s", "%p1%.3s", false},
        {"%#s and % s", "%p1%#s", false},
        {"% s", "%p1% s", false},
        {"%l", "\x1b[%p1%l%dH", false},
        {"%s inside a condition", "%?%p1%t%p1%s%e%p1%d%;", false},
        {"after %'%'", "%'%'%p1%s", false},
        {"after %{37}", "%{37}%p1%s", false},
        {"%p's digit is not a conversion", "%p1%d%ps", true},
        {"%' 's character is not a conversion", "%'s'%d", true},
        {"%-, the subtraction, before s", "%p1%p2%-s", true},
    };
    // EXPECT goes on after a failure, so one run reports every wrong row by its label.
    for (const FORMAT_CASE& c : cases) EXPECT_EQ(FormatsNumbersOnly(c.format), c.numbers_only) << c.label;
}

struct PADDING_CASE {
    const char* in;
    const char* out;
};

// A mark is $<, a number with at most one decimal point and a digit on at least one side of it,
// then * and / in either order or left out, then >. Two marks side by side must both go, so the
// search goes on right behind a removed one. Anything that breaks the form, such as a second point
// or a missing >, stays whole.
TEST(WithoutPadding, EveryFormIsRemoved) {
    const PADDING_CASE cases[] = {
        {"\x1b[H\x1b[J$<50>", "\x1b[H\x1b[J"},     // vt100's clear
        {"\x1b[m\x0f$<2>", "\x1b[m\x0f"},          // and its sgr0
        {"$<5*>a$<5/>b$<5*/>c$<5/*>", "abc"},      // proportional, mandatory, both
        {"\x1b[%i%p1%d;%p2%dH$<2.5>", "\x1b[%i%p1%d;%p2%dH"},
        {"$<.5>x$<10.>y", "xy"},
        {"\x07$<20000/>", "\x07"},
        {"$<5>$<5>", ""},
        // Not padding: kept as it is.
        {"$<>", "$<>"},
        {"$<x>", "$<x>"},
        {"$<5", "$<5"},
        {"$<1.2.3>", "$<1.2.3>"},
        {"$<5 >", "$<5 >"},
        {"$5>", "$5>"},
        {"cost $<", "cost $<"},
    };
    for (const PADDING_CASE& c : cases) EXPECT_EQ(WithoutPadding(c.in), c.out) << c.in;
}

}  // namespace
