// Text from outside (TERM, paths) in the program's messages: control
// characters and bytes that are not printable UTF-8 come out escaped.
#include <gtest/gtest.h>

#include <string>

#include "text.h"

namespace {

struct ESCAPED {
    std::string in;
    std::string out;
};

TEST(EscapeControls, ControlsAndStrayBytesAreWrittenAsEscapes) {
    const ESCAPED cases[] = {
        {"xterm-256color", "xterm-256color"},
        {"\x1b]2;X\a\nx", "\\e]2;X\\x07\\nx"},
        {"\t\r\\", "\\t\\r\\\\"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x7f", "\\x7f"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"\xc2\x9b" "2J", "\\xc2\\x9b2J"},                  // C1 CSI written in UTF-8
        {"\x9b" "2J", "\\x9b2J"},                            // and as an 8-bit byte
        {"\xc3", "\\xc3"},                                   // cut sequence
        {"\xc0\xaf", "\\xc0\\xaf"},                          // overlong
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},                 // surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},         // beyond U+10FFFF
    };
    for (const ESCAPED& c : cases) EXPECT_EQ(EscapeControls(c.in), c.out) << c.out;
}

// Format characters hide or reorder the text around them: each is written
// byte by byte, its printable neighbours as they are.
TEST(EscapeControls, FormatCharactersAreWrittenAsEscapes) {
    const ESCAPED cases[] = {
        // U+202E right-to-left override; U+00AD soft hyphen, the first.
        {"a\xe2\x80\xae" "b", "a\\xe2\\x80\\xaeb"},
        {"\xc2\xad", "\\xc2\\xad"},
        // U+200B zero width space, U+2066 left-to-right isolate.
        {"\xe2\x80\x8b\xe2\x81\xa6", "\\xe2\\x80\\x8b\\xe2\\x81\\xa6"},
        // U+FEFF byte order mark, U+0600 Arabic number sign.
        {"\xef\xbb\xbf\xd8\x80", "\\xef\\xbb\\xbf\\xd8\\x80"},
        // U+E0001 language tag and U+E007F cancel tag, the last.
        {"\xf3\xa0\x80\x81\xf3\xa0\x81\xbf", "\\xf3\\xa0\\x80\\x81\\xf3\\xa0\\x81\\xbf"},
        // Their printable neighbours: U+00AC, U+202F, U+2030, U+FEFE.
        {"\xc2\xac \xe2\x80\xaf \xe2\x80\xb0 \xef\xbb\xbe", "\xc2\xac \xe2\x80\xaf \xe2\x80\xb0 \xef\xbb\xbe"},
    };
    for (const ESCAPED& c : cases) EXPECT_EQ(EscapeControls(c.in), c.out) << c.out;
}

}  // namespace
