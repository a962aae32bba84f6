/*
 * Table-driven checks of the net text helpers, each comparing exact byte strings. They cover
 * percent-encoding with and without unreserved characters and UTF-8, Base64 padding, and UTF-16
 * and code-page conversions. They also cover cutting text between markers, splitting into
 * characters, replacing pairs, removing marked ranges and searching an array. Expected values that
 * hold an embedded NUL use the s literal suffix, because a plain literal would end at the first
 * NUL.
 */
#include "net/TextHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

TEST(TextHelpersTest, UrlEncode) {
    struct Case {
        std::string text;
        bool keepUnreserved;
        bool utf8;
        std::string expected;
    };
    // With keepUnreserved false every byte is percent-encoded, letters included. With true,
    // letters, digits, '-' and '.' pass through, but '_', '~', '/' and '*' are still encoded, as
    // the third case shows.
    const Case cases[] = {
        {"a b", true, false, "a%20b"},
        {"a b", false, false, "%61%20%62"},
        {"-._~/*Az09", true, false, "-.%5F%7E%2F%2AAz09"},
        {"中", false, true, "%E4%B8%AD"},
        {"中", false, false, "%D6%D0"},  // GBK bytes when utf8 is false
        {"\x0f", false, true, "%0F"},
        {"", true, true, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(net::UrlEncode(c.text, c.keepUnreserved, c.utf8), c.expected) << c.text;
    }
}

TEST(TextHelpersTest, Base64Padding) {
    // Padding follows the input length mod 3: one byte leaves two '=', two bytes leave one, and
    // three leave none. The s suffix keeps the embedded NUL in the last input.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"a", "YQ=="},
        {"ab", "YWI="},
        {"abc", "YWJj"},
        {"user:pass", "dXNlcjpwYXNz"},
        {"\xff\xfe\x00"s, "//4A"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(net::Base64Encode(in), out) << in;
}

TEST(TextHelpersTest, Utf16ConversionsStopAtNulAndRepairBadInput) {
    // By default the UTF-16 result ends with a two-byte NUL terminator. Passing true as the second
    // argument leaves the terminator off.
    EXPECT_EQ(net::TextToUtf16("a中"), "a\0\x2d\x4e\0\0"s);
    EXPECT_EQ(net::TextToUtf16("a中", true), "a\0\x2d\x4e"s);
    EXPECT_EQ(net::TextToUtf16(""), "");
    EXPECT_EQ(net::MultiByteToUtf16("\xD6\xD0", net::kCodePageGbk), "\x2d\x4e\0\0"s);
    // Decoding stops at the first two-byte NUL, so the trailing 'c' is never reached.
    EXPECT_EQ(net::Utf16ToText("a\0b\0\0\0c\0"s), "ab");
    EXPECT_EQ(net::Utf16ToText("a\0b"s), "a");                 // odd last byte ignored
    EXPECT_EQ(net::Utf16ToText("\x00\xD8"s), "\xEF\xBF\xBD");  // lone surrogate
    EXPECT_EQ(net::Utf16ToMultiByte("\x2d\x4e\0\0x\0"s, net::kCodePageGbk), "\xD6\xD0");
    // Conversion stops at the embedded NUL, so "tail" is lost, and the invalid byte before it is
    // replaced in the output.
    EXPECT_EQ(net::Utf8BytesToText("ok\xff\0tail"s), "ok\xEF\xBF\xBD");
    EXPECT_EQ(net::Utf8ToAnsi("a\xff"), "a\xEF\xBF\xBD");
}

TEST(TextHelpersTest, TextBetweenAndBefore) {
    // The #引号 token in a marker stands for a double quote; that is why the marker finds m4aUrl":"
    // in the text.
    EXPECT_EQ(net::TextBetween(R"(x m4aUrl":"http://a/b", y)", "m4aUrl#引号:#引号", "#引号,"), "http://a/b");
    EXPECT_EQ(net::TextBetween("]b[a", "[", "]"), "");  // right marker only before the left one
    EXPECT_EQ(net::TextBetween("[]", "[", "]"), "");
    // The fifth argument makes marker matching ignore letter case. Without it, the same call in
    // the next check finds nothing.
    EXPECT_EQ(net::TextBetween("<A>x</a>", "<a>", "</A>", 1, true), "x");
    EXPECT_EQ(net::TextBetween("<A>x</a>", "<a>", "</A>"), "");
    // A start position of 3 passes over the first '(', so the text is cut from the second pair.
    EXPECT_EQ(net::TextBetween("(1)(2)", "(", ")", 3), "2");
    EXPECT_EQ(net::TextBefore("key=value", "="), "key");
    EXPECT_EQ(net::TextBefore("key", "="), "");
    EXPECT_EQ(net::TextBefore("=key", "="), "");
    // The start only moves where the marker search begins; the result is still taken from the
    // text's first byte. With 3 the first '=' is skipped and "a=b" comes back, while a negative
    // start behaves like the text's start.
    EXPECT_EQ(net::TextBefore("a=b=c", "=", 3), "a=b");  // counted from the text's start
    EXPECT_EQ(net::TextBefore("a=b", "=", -5), "a");
}

TEST(TextHelpersTest, SplitCharacters) {
    std::vector<std::string> pieces{"stale"};
    // A CR LF pair counts as one piece, while a lone LF and a lone CR are each a piece of their
    // own, and so is an invalid byte. The "stale" entry shows that the output vector is cleared
    // before filling.
    EXPECT_EQ(net::SplitCharacters("a中\r\n\n\r\xff", pieces), 6);
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", "中", "\r\n", "\n", "\r", "\xff"}));
    EXPECT_EQ(net::SplitCharacters("", pieces), 0);
    EXPECT_TRUE(pieces.empty());
}

TEST(TextHelpersTest, ReplacePairsAndRemoveTextBetween) {
    const std::string url = "http://x/C400abc.m4a?guid=1&fromtag=38";
    EXPECT_EQ(net::ReplacePairs(url, {{"/C400", "/M800"}, {".m4a?", ".mp3?"}, {"fromtag=38", "fromtag=53"}}),
              "http://x/M800abc.mp3?guid=1&fromtag=53");
    // Here the arguments after the text are start, count and a case flag. A start of 1 with a
    // count of 1 changes only the first 'a', while no start with a count of 2 changes the last
    // two.
    EXPECT_EQ(net::ReplacePairs("aXaXa", 1, 1, true, {{"a", "b"}}), "bXaXa");
    EXPECT_EQ(net::ReplacePairs("aXaXa", std::nullopt, 2, true, {{"a", "b"}}), "aXbXb");
    EXPECT_EQ(net::ReplacePairs("a\\nb\\n", {{"\\n", ""}}), "ab");
    // A count of 0 puts no limit on replacements. With the fourth argument true, matching is
    // case-sensitive, so 'a' no longer matches 'A'.
    EXPECT_EQ(net::ReplacePairs("AbA", std::nullopt, 0, false, {{"a", "-"}}), "-b-");
    EXPECT_EQ(net::ReplacePairs("AbA", std::nullopt, 0, true, {{"a", "-"}}), "AbA");

    // Markers match regardless of letter case, and both markers go along with the text between
    // them. When the end marker is missing, the text comes back untouched.
    EXPECT_EQ(net::RemoveTextBetween("keep<KLYRIC>drop</end>tail", "<klyric>", "</END>"), "keeptail");
    EXPECT_EQ(net::RemoveTextBetween("keep<x>no end", "<x>", "</x>"), "keep<x>no end");
    EXPECT_EQ(net::RemoveTextBetween("nothing", "<x>", "</x>"), "nothing");
}

TEST(TextHelpersTest, FindTextInArray) {
    const std::vector<std::string> array{"a", "B", "a"};
    // The result is the 1-based index of the first match, and matching is case-sensitive, so "b"
    // misses "B". A return of -1 means not found, including for an empty array.
    EXPECT_EQ(net::FindTextInArray(array, "a"), 1);
    EXPECT_EQ(net::FindTextInArray(array, "b"), -1);
    EXPECT_EQ(net::FindTextInArray({}, "a"), -1);
}

}  // namespace
