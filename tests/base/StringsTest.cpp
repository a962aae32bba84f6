/*
 * Tests the text helpers of Strings.h and the byte readers and writers of ByteSet.h, mostly
 * through case tables traced with SCOPED_TRACE. Positions and offsets count bytes from 1. Input
 * that is out of range or malformed gives -1, an empty string, 0 or false rather than an error.
 * The cutting helpers only ever return whole UTF-8 characters.
 */
#include "base/ByteSet.h"
#include "base/Strings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace base {
namespace {

using ::testing::ElementsAre;

// A start below 1 counts as 1, and an empty needle finds nothing. In "歌手-歌名" each Chinese
// character is 3 bytes, so "-" is byte 7.
TEST(StringsTest, FindCountsFromOneAndGivesMinusOne) {
    struct Case {
        std::string_view text, what;
        int64_t start;
        bool ignoreCase;
        int64_t expected;
    };
    const Case cases[] = {
        {"abcabc", "b", 1, false, 2},
        {"abcabc", "b", 3, false, 5},
        {"abcabc", "b", 0, false, 2},  // below 1 counts as 1
        {"abcabc", "b", 6, false, -1},
        {"abcabc", "b", 99, false, -1},
        {"abc", "", 1, false, -1},
        {"Set-Cookie: a", "set-cookie", 1, true, 1},
        {"Set-Cookie: a", "set-cookie", 1, false, -1},
        {"歌手-歌名", "-", 1, false, 7},  // byte positions
        {"x", "xyz", 1, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::string(c.what));
        EXPECT_EQ(FindText(c.text, c.what, c.start, c.ignoreCase), c.expected);
    }
    // FindLastText gives the 1-based position of the last match, and its third argument ignores
    // case: in "a-b-c" the last "-" is byte 4.
    EXPECT_EQ(FindLastText("a-b-c", "-"), 4);
    EXPECT_EQ(FindLastText("aXbx", "x", true), 4);
    EXPECT_EQ(FindLastText("abc", "-"), -1);
    EXPECT_EQ(FindLastText("", ""), -1);
}

// Counts are in bytes, and a cut that would fall inside a character shrinks to the previous
// boundary. In "ab歌手cd", 10 bytes, LeftText(3) would end inside 歌, so it gives "ab".
TEST(StringsTest, CuttingNeverSplitsACharacter) {
    const std::string text = "ab歌手cd";  // 歌 and 手 are 3 bytes each
    EXPECT_EQ(LeftText(text, 3), "ab");
    EXPECT_EQ(LeftText(text, 5), "ab歌");
    EXPECT_EQ(LeftText(text, 100), text);
    EXPECT_EQ(LeftText(text, -1), "");
    EXPECT_EQ(RightText(text, 4), "cd");  // the last byte of 手 is not cut off alone
    EXPECT_EQ(RightText(text, 5), "手cd");
    EXPECT_EQ(RightText(text, 100), text);
    EXPECT_EQ(RightText("song.mp3", 4), ".mp3");
    // MiddleText takes a 1-based start and a byte length. Start 4 lies inside 歌 (bytes 3-5), so it
    // moves to 手 at byte 6, and 5 bytes then cover 手cd.
    EXPECT_EQ(MiddleText(text, 3, 3), "歌");
    EXPECT_EQ(MiddleText(text, 4, 5), "手cd");  // start inside 歌 moves to 手
    EXPECT_EQ(MiddleText(text, 0, 2), "ab");
    EXPECT_EQ(MiddleText(text, 11, 2), "");
}

TEST(StringsTest, TrimReplaceSplitCase) {
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim("\ta\t"), "\ta\t") << "only spaces are trimmed";

    EXPECT_EQ(ReplaceText("a .b .c", " .", ""), "abc");
    // Matches are replaced left to right without overlap: "aaa" loses its first "aa", leaving
    // "ba". An empty pattern leaves the text unchanged.
    EXPECT_EQ(ReplaceText("aaa", "aa", "b"), "ba");
    EXPECT_EQ(ReplaceText("xAx", "a", "b", true), "xbx");
    EXPECT_EQ(ReplaceText("abc", "", "z"), "abc");

    // Empty fields between separators and after a trailing one are kept. Empty input gives no
    // fields, and an empty separator gives the whole text as one field.
    EXPECT_THAT(SplitText("a|b||c|", "|"), ElementsAre("a", "b", "", "c", ""));
    EXPECT_THAT(SplitText("l1\r\nl2", "\r\n"), ElementsAre("l1", "l2"));
    EXPECT_TRUE(SplitText("", "|").empty());
    EXPECT_THAT(SplitText("abc", ""), ElementsAre("abc"));

    // Only ASCII letters change case; the bytes of 歌 pass through.
    EXPECT_EQ(ToLowerAscii("M4A歌"), "m4a歌");
    EXPECT_EQ(ToUpperAscii("https"), "HTTPS");
    EXPECT_TRUE(EqualsIgnoreCase("FLAC", "flac"));
    EXPECT_FALSE(EqualsIgnoreCase("FLAC", "fla"));
}

TEST(StringsTest, Numbers) {
    struct Case {
        std::string_view text;
        int64_t asInt;
        double asDouble;
    };
    // Both parsers skip leading spaces, read the longest number that fits and stop there, giving 0
    // when none is found. "1e3" is 1 as an integer but 1000 as a double, and integer overflow
    // clamps to the int64 limits.
    const Case cases[] = {
        {"", 0, 0},
        {"12", 12, 12},
        {"  -7x", -7, -7},
        {"+3.75", 3, 3.75},
        {"abc", 0, 0},
        {"16777215", 16777215, 16777215},
        {"1e3", 1, 1000},
        {".5", 0, 0.5},
        {"inf", 0, 0},
        {"99999999999999999999", std::numeric_limits<int64_t>::max(), 1e20},
        {"-9223372036854775808", std::numeric_limits<int64_t>::min(), -9223372036854775808.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextToInt(c.text), c.asInt);
        EXPECT_DOUBLE_EQ(TextToDouble(c.text), c.asDouble);
    }
    // Whole doubles drop the ".0", and NaN gives "0". PadLeft never shortens text longer than the
    // width.
    EXPECT_EQ(IntToText(-42), "-42");
    EXPECT_EQ(DoubleToText(0.5), "0.5");
    EXPECT_EQ(DoubleToText(3.0), "3");
    EXPECT_EQ(DoubleToText(std::nan("")), "0");
    EXPECT_EQ(PadLeft("7", 3), "  7");
    EXPECT_EQ(PadLeft("1234", 3), "1234");
    EXPECT_EQ(PadLeft("5", 2, '0'), "05");
}

// With bytes 01..09, a uint16 at offset 2 reads bytes 02 03: little-endian gives 0x0302,
// big-endian gives 0x0203.
TEST(ByteSetTest, TypedValuesAtOneBasedOffsets) {
    std::string b("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9);
    EXPECT_EQ(ReadLe<uint8_t>(b, 1), 0x01);
    EXPECT_EQ(ReadLe<uint16_t>(b, 2), 0x0302);
    EXPECT_EQ(ReadBe<uint16_t>(b, 2), 0x0203);
    EXPECT_EQ(ReadLe<uint32_t>(b, 6), 0x09080706u);
    EXPECT_EQ(ReadBe<uint32_t>(b, 1), 0x01020304u);
    EXPECT_EQ(ReadLe<uint64_t>(b, 2), 0x0908070605040302ull);
    EXPECT_EQ(ReadLe<int16_t>(std::string("\xff\xff", 2), 1), -1);

    // Out of range: every position where the value does not fit whole.
    EXPECT_EQ(ReadLe<uint32_t>(b, 7), 0u);
    // A uint64 at offset 3 needs bytes 3 to 10, but there are only 9. Offsets of 0 or less, and
    // the largest int64 offset, also give 0.
    EXPECT_EQ(ReadLe<uint64_t>(b, 3), 0u);
    EXPECT_EQ(ReadLe<uint8_t>(b, 0), 0);
    EXPECT_EQ(ReadLe<uint8_t>(b, 10), 0);
    EXPECT_EQ(ReadLe<uint32_t>(b, -3), 0u);
    EXPECT_EQ(ReadLe<uint32_t>("", 1), 0u);
    EXPECT_EQ(ReadLe<uint8_t>(b, std::numeric_limits<int64_t>::max()), 0);

    // Writes overwrite in place. When the value does not fit they return false and leave the size
    // alone: a uint32 at offset 6 would need bytes 6 to 9 of 8.
    std::string w(8, '\0');
    EXPECT_TRUE(WriteLe<uint32_t>(w, 5, 0xA1B2C3D4u));
    EXPECT_TRUE(WriteBe<uint16_t>(w, 1, 0x1234));
    EXPECT_EQ(w, std::string("\x12\x34\0\0\xD4\xC3\xB2\xA1", 8));
    EXPECT_FALSE(WriteLe<uint32_t>(w, 6, 1));
    EXPECT_FALSE(WriteLe<uint8_t>(w, 0, 1));
    EXPECT_EQ(w.size(), 8u);

    // Appends grow the string by the type's size, 4 + 8 + 8 = 20, so the values read back at
    // offsets 1, 5 and 13.
    std::string f;
    AppendLe<float>(f, 1.5f);
    AppendBe<double>(f, -2.25);
    AppendLe<int64_t>(f, -2);
    EXPECT_EQ(f.size(), 20u);
    EXPECT_EQ(ReadLe<float>(f, 1), 1.5f);
    EXPECT_EQ(ReadBe<double>(f, 5), -2.25);
    EXPECT_EQ(ReadLe<int64_t>(f, 13), -2);

    // The count is clipped at the end, so 10 bytes from offset 5 of "abcdef" give "ef". A start of
    // 0 or past the end gives "".
    EXPECT_EQ(BytesAt("abcdef", 5, 10), "ef");
    EXPECT_EQ(BytesAt("abcdef", 7, 1), "");
    EXPECT_EQ(BytesAt("abcdef", 0, 1), "");
}

}  // namespace
}  // namespace base
