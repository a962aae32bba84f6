#include "base/Text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace std::string_literals;

namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

struct GbkCase {
    const char* name;
    std::string gbk;
    std::string utf8;
};

TEST(TextTest, GbkDecodesToUtf8) {
    const GbkCase cases[] = {
        {"ascii", "abc 123", "abc 123"},
        {"chinese", "\xD6\xD0\xCE\xC4", "中文"},
        {"euro in cp936", "\x80", "€"},
        {"middle dot stays U+00B7", "\xA1\xA4", "\xC2\xB7"},
        {"gb18030 four-byte form", "\x81\x30\x81\x30", "\xC2\x80"},
        {"lone lead byte at end", "a\xD6", "a" + kReplacement},
        {"invalid trail byte", "\xD6\x20x", kReplacement + " x"},
        {"0xFF", "\xFF", kReplacement},
        {"embedded nul kept", "a\0b"s, "a\0b"s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base::GbkToUtf8(c.gbk), c.utf8) << c.name;
    }
}

// A strict decode fails the whole text where one byte does not decode, so a
// reader can tell "not GBK" from text that merely holds U+FFFD (GB18030
// 84 31 A4 37 is U+FFFD itself).
TEST(TextTest, StrictDecodingFailsOnAnyUndecodableUnit) {
    const struct {
        const char* name;
        std::string bytes;
        std::optional<std::string> utf8;
    } gbk[] = {
        {"chinese", "\xD6\xD0\xCE\xC4", "中文"},
        {"gb18030 U+FFFD is text", "\x84\x31\xA4\x37", kReplacement},
        {"valid pair then bad pair", "\x81\x84\x31\xA4\x37", std::nullopt},
        {"lone lead byte at end", "a\xD6", std::nullopt},
        {"0xFF", "\xFF", std::nullopt},
    };
    for (const auto& c : gbk) EXPECT_EQ(base::GbkToUtf8Strict(c.bytes), c.utf8) << c.name;

    const struct {
        const char* name;
        std::string bytes;
        std::optional<std::string> utf8;
    } utf16le[] = {
        {"text", "\x2D\x4E\x41\x00"s, "中A"},
        {"surrogate pair", "\x3D\xD8\x00\xDE"s, "😀"},
        {"U+FFFD is text", "\xFD\xFF"s, kReplacement},
        {"lone high surrogate", "\x00\xD8\x41\x00"s, std::nullopt},
        {"lone low surrogate", "\x00\xDC"s, std::nullopt},
        {"odd byte", "\x41\x00\x42"s, std::nullopt},
    };
    for (const auto& c : utf16le) EXPECT_EQ(base::Utf16LeBytesToUtf8Strict(c.bytes), c.utf8) << c.name;
    EXPECT_EQ(base::Utf16BeBytesToUtf8Strict("\x4E\x2D\xD8\x00"s), std::nullopt);
    EXPECT_EQ(base::Utf16BeBytesToUtf8Strict("\x4E\x2D\x00\x41"s), "中A");
}

TEST(TextTest, Utf8EncodesToGbk) {
    const GbkCase cases[] = {
        {"ascii", "plain", "plain"},
        {"chinese", "\xD6\xD0\xCE\xC4", "中文"},
        {"emoji outside gbk", "a?b", "a😀b"},
        {"hangul outside gbk", "?", "한"},
        {"invalid utf-8 byte", "a?b",
         "a\xFF"
         "b"},
        {"truncated sequence, one ? per byte", "x??", "x\xE4\xB8"},
        {"encoded surrogate", "???", "\xED\xA0\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base::Utf8ToGbk(c.utf8), c.gbk) << c.name;
    }
}

TEST(TextTest, GbkRoundTripOfEveryTwoByteCharacter) {
    // Every character CP936 decodes must encode back to bytes that decode to
    // the same character (a few, such as the euro sign, have two codes).
    // Characters only GB18030 decodes (user-defined areas, vertical forms)
    // have no CP936 encoding: they become "?", never another character.
    int checked = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            std::string gbk{static_cast<char>(lead), static_cast<char>(trail)};
            std::string utf8 = base::GbkToUtf8(gbk);
            if (utf8 == kReplacement) continue;
            std::string back = base::Utf8ToGbk(utf8);
            if (base::GbkToUtf8(back) == utf8)
                ++checked;
            else if (back != "?")
                ADD_FAILURE() << std::hex << lead << " " << trail;
        }
    }
    EXPECT_GT(checked, 21000);
}

TEST(TextTest, Utf16RoundTripsAndReplacesLoneSurrogates) {
    const std::string text = "A中😀";
    const std::u16string units = base::Utf8ToUtf16(text);
    EXPECT_EQ(units, u"A中😀");
    EXPECT_EQ(base::Utf16ToUtf8(units), text);

    std::u16string lone = u"x";
    lone += char16_t(0xD800);
    lone += u"y";
    lone += char16_t(0xDC00);
    EXPECT_EQ(base::Utf16ToUtf8(lone), "x" + kReplacement + "y" + kReplacement);

    const std::string le = base::Utf8ToUtf16LeBytes("中A");
    EXPECT_EQ(le, "\x2D\x4E\x41\x00"s);
    EXPECT_EQ(base::Utf16LeBytesToUtf8(le), "中A");
    EXPECT_EQ(base::Utf16BeBytesToUtf8("\x4E\x2D\x00\x41"s), "中A");
    EXPECT_EQ(base::Utf16LeBytesToUtf8("\x41\x00\x42"s), "A" + kReplacement);
}

TEST(TextTest, Utf8ValidationAndSanitising) {
    struct Case {
        std::string bytes;
        bool valid;
        std::string sanitised;
    };
    const Case cases[] = {
        {"", true, ""},
        {"中文 ok", true, "中文 ok"},
        {kReplacement, true, kReplacement},
        {"\xC0\x80", false, kReplacement + kReplacement},                     // overlong
        {"\xED\xA0\x80", false, kReplacement + kReplacement + kReplacement},  // surrogate
        {"\xF4\x90\x80\x80", false, kReplacement + kReplacement + kReplacement + kReplacement},
        {"a\xE4\xB8", false, "a" + kReplacement + kReplacement},
        // Valid runs around bad bytes are kept whole.
        {"\xFF中文\x80"
         "ab\xC3",
         false, kReplacement + "中文" + kReplacement + "ab" + kReplacement},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base::IsValidUtf8(c.bytes), c.valid) << c.bytes;
        EXPECT_EQ(base::SanitizeUtf8(c.bytes), c.sanitised) << c.bytes;
    }
}

TEST(TextTest, OwnFilesReadAsUtf8OrGbk) {
    EXPECT_EQ(base::DecodeOwnFileText("\xEF\xBB\xBF[列表]"), "[列表]");
    EXPECT_EQ(base::DecodeOwnFileText("\xD6\xD0\xCE\xC4"), "中文");
    EXPECT_EQ(base::DecodeOwnFileText("中文"), "中文");
    // Line by line: a GBK line (a lyric line another tool added) leaves the
    // UTF-8 lines and the line endings as they are.
    EXPECT_EQ(base::DecodeOwnFileText("[00:01]第一行\r\n[00:02]\xB5\xDA\xB6\xFE\r\n[00:03]第三行"),
              "[00:01]第一行\r\n[00:02]第二\r\n[00:03]第三行");
    EXPECT_EQ(base::DecodeOwnFileLine("\xD6\xD0\xCE\xC4"), "中文");
    EXPECT_EQ(base::DecodeOwnFileLine("中文"), "中文");
}

TEST(TextTest, PrefixNeverCutsACharacter) {
    const std::string text = "ab中文";  // 2 + 3 + 3 bytes
    EXPECT_EQ(base::Utf8PrefixLength(text, 0), 0u);
    EXPECT_EQ(base::Utf8PrefixLength(text, 3), 2u);
    EXPECT_EQ(base::Utf8PrefixLength(text, 5), 5u);
    EXPECT_EQ(base::Utf8PrefixLength(text, 7), 5u);
    EXPECT_EQ(base::Utf8PrefixLength(text, 100), 8u);
}

}  // namespace
