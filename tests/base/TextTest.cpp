#include "base/Text.h"
#include "base/EightBitText.h"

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

std::string GbkBytes(std::string_view utf8) { return base::Utf8ToGbk(utf8); }

// The text of one of the program's own files, which reads the same again
// once written in UTF-8, as the program writes text.
std::string ReadTwice(std::string_view bytes) {
    const std::string text = base::DecodeOwnFileText(bytes);
    EXPECT_EQ(base::DecodeOwnFileText(text), text) << "read again";
    return text;
}

// Why one line cannot tell the two encodings apart: short GBK texts are
// valid UTF-8, UTF-8 Chinese is often valid GBK, and a GBK character's
// second byte can be "|".
TEST(OwnFileTextTest, ShortTextsAreValidInBothEncodings) {
    for (const char* text : {"小说", "[ar:薛之谦]", "Font=小说", "小雪", "一些"}) {
        EXPECT_TRUE(base::IsValidUtf8(GbkBytes(text))) << text;
    }
    EXPECT_EQ(GbkBytes("小说"), "\xD0\xA1\xCB\xB5");
    // UTF-8 小说 (E5 B0 8F E8 AF B4) is three GBK characters, the last one
    // of the user-defined area.
    EXPECT_EQ(base::GbkToUtf8Strict("小说"), "灏忚\xEE\x87\xA9");
    EXPECT_EQ(base::GbkToUtf8Strict("Font=微软雅黑"), "Font=寰\xEE\x86\xBF蒋闆呴粦");
    EXPECT_EQ(GbkBytes("東"), "\x96|");
    EXPECT_EQ(base::SplitGbkText(GbkBytes("a|東風|b"), '|'), (std::vector<std::string>{"a", GbkBytes("東風"), "b"}));
    EXPECT_EQ(base::SplitGbkText("|\x81\x30\x81\x30|\x80|", '|'),
              (std::vector<std::string>{"", "\x81\x30\x81\x30", "\x80", ""}))
        << "a GB18030 four-byte form and the one-byte euro sign";
}

// Real short values of both kinds. GBK values that are valid UTF-8 read as
// letters of no living alphabet, of two alphabets, as words without a vowel
// or as an unassigned plane; UTF-8 values read as common text. Each reads
// right alone in a lyric file, and a UTF-8 value reads right among GBK
// lines too.
TEST(OwnFileTextTest, ShortValuesOfBothEncodingsReadRight) {
    const struct {
        const char* text;
        const char* readAsUtf8;  // the GBK bytes read as UTF-8
    } gbkValues[] = {
        {"小雪", "Сѩ"},   {"一夜", "һҹ"}, {"学校", "ѧУ"},      {"一些", "һЩ"},      {"小说", "С˵"},
        {"薛之谦", "Ѧ֮ǫ"}, {"谢谢", "лл"}, {"小写", "Сд"},      {"小蟹", "Сз"},      {"台", "\xCC\xA8"},
        {"卢", "¬"},      {"路", "·"},    {"窦靖童", nullptr}, {"周杰伦", nullptr}, {"東風破", nullptr},
    };
    for (const auto& c : gbkValues) {
        SCOPED_TRACE(c.text);
        const std::string gbk = GbkBytes(c.text);
        EXPECT_FALSE(base::IsCertainlyUtf8(gbk));
        if (c.readAsUtf8 != nullptr) {
            EXPECT_EQ(gbk, c.readAsUtf8);
        }
        const std::string lyric = "[ti:" + gbk + "]\r\n[00:01.00]Hello\r\n";
        EXPECT_EQ(base::DecideOwnFileEncoding(lyric), base::OwnFileEncoding::Gbk);
        EXPECT_EQ(ReadTwice(lyric), "[ti:" + std::string(c.text) + "]\r\n[00:01.00]Hello\r\n");
        EXPECT_EQ(base::DecodeOwnFileText(gbk), c.text) << "a file of this one value";
    }

    const std::string gbkLines = GbkBytes("[ar:周杰伦]\r\n[00:01.00]天青色等烟雨\r\n");
    for (const char* text : {"微软雅黑",
                             "café",
                             "где",
                             "Ελλάδα",
                             "Björk",
                             "Привет",
                             "ПРИВЕТ",
                             "Dvořák",
                             "小雪",
                             "東京",
                             "こんにちは",
                             "사랑해",
                             "♪ 演员 ♪",
                             "Việt Nam",
                             "مرحبا",
                             "สวัสดี",
                             "😀 ok",
                             "埃塞俄比亚语 (Geʻez)",
                             "Azərbaycan",
                             "mɛda wo ase",
                             "ДДТ",
                             "Napule è",
                             "À bout de souffle",
                             "La donna è mobile",
                             "a\u00A0b",
                             "2×3"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(base::IsCertainlyUtf8(text));
        const std::string line = "[00:02.00]" + std::string(text) + "\r\n";
        EXPECT_EQ(base::DecodeOwnFileText(line), line);
        EXPECT_EQ(ReadTwice(gbkLines + line), base::GbkToUtf8(gbkLines) + line);
    }
    // UTF-8 values that are valid GBK as well, so that only their reading
    // as common text keeps them UTF-8 among GBK lines.
    for (const char* text : {"Font=微软雅黑", "café", "где", "Björk"}) EXPECT_TRUE(base::GbkToUtf8Strict(text)) << text;

    // Not certainly UTF-8: ASCII, invalid UTF-8, and UTF-8 whose GBK reading
    // is the more plausible one (a mark standing alone, private use, an
    // unassigned plane).
    for (const char* text : {"plain", "\xFF", "\xCC\x81", "\xEE\x80\x80", "\xF1\xBC\xBE\xB8"})
        EXPECT_FALSE(base::IsCertainlyUtf8(text)) << text;
}

// Lyric and settings files in UTF-16 with a byte-order mark (Windows
// Notepad's "Unicode" and "Unicode big endian"), and files whose lines end
// in a CR alone (old Mac files): each reads as the UTF-8 text it holds.
TEST(OwnFileTextTest, Utf16FilesAndLoneCrLineEnds) {
    const std::string text = "[ar:周杰伦]\r\n[00:01.00]東風破\r\n[00:02.00]café";
    std::string bigEndian = "\xFE\xFF";
    for (char16_t unit : base::Utf8ToUtf16(text)) {
        bigEndian += static_cast<char>(unit >> 8);
        bigEndian += static_cast<char>(unit & 0xFF);
    }
    EXPECT_EQ(ReadTwice("\xFF\xFE" + base::Utf8ToUtf16LeBytes(text)), text);
    EXPECT_EQ(ReadTwice(bigEndian), text);
    EXPECT_EQ(base::DecodeUtf16File(text), std::nullopt);

    EXPECT_EQ(ReadTwice("[00:01]a\r[00:02]b\r\n[00:03]c\n\r"), "[00:01]a\n[00:02]b\r\n[00:03]c\n\n");
    EXPECT_EQ(ReadTwice(GbkBytes("[ar:周杰伦]\r[00:01]小说\r[00:02]演员\r")),
              "[ar:周杰伦]\n[00:01]小说\n[00:02]演员\n");
    EXPECT_EQ(base::DecideOwnFileEncoding(GbkBytes("[ar:薛之谦]\r[00:01]小说\r") + "[00:02]第一行\r"),
              base::OwnFileEncoding::Gbk)
        << "each CR-ended line votes";

    std::string_view bytes = "a\r\nb\rc\n\nd";
    std::vector<std::string> lines;
    std::string endings;
    for (std::string_view ending = "x"; !ending.empty();) {
        lines.emplace_back(base::TakeOwnFileLine(bytes, &ending));
        endings.append(ending).append("|");
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "", "d"}));
    EXPECT_EQ(endings, "\r\n|\r|\n|\n||");
}

// Files as the two programs leave them, both directions: each reads right
// in the encoding decided from the whole file, and its text written back in
// UTF-8, with a line the program adds, reads the same again.
TEST(OwnFileTextTest, WholeFileDecidesTheEncodingOfEveryLine) {
    using enum base::OwnFileEncoding;
    const struct {
        const char* name;
        std::string bytes;
        base::OwnFileEncoding encoding;
        std::string text;
    } cases[] = {
        {"GBK lyrics, some lines also valid UTF-8",
         GbkBytes("[ar:薛之谦]\r\n[ti:演员]\r\n[00:01.00]小说\r\n[00:02.00]周杰伦-東風破\r\n"), Gbk,
         "[ar:薛之谦]\r\n[ti:演员]\r\n[00:01.00]小说\r\n[00:02.00]周杰伦-東風破\r\n"},
        {"GBK lyrics with one line valid only as UTF-8",
         GbkBytes("[ar:薛之谦]\n[ti:演员]\n[00:01]小说\n[00:02]你好\n[00:03]再见\n") + "[00:04]第一行\n", Gbk,
         "[ar:薛之谦]\n[ti:演员]\n[00:01]小说\n[00:02]你好\n[00:03]再见\n[00:04]第一行\n"},
        {"our lyrics", "[ar:薛之谦]\n[00:01]小说", Utf8, "[ar:薛之谦]\n[00:01]小说"},
        {"our lyrics with one stray byte", "[ar:薛之谦]\n[00:01]第一行\xFF\n[00:02]小说\n", Utf8,
         "[ar:薛之谦]\n[00:01]第一行\xEF\xBF\xBD\n[00:02]小说\n"},
        {"our lyrics with one GBK line", "[ar:薛之谦]\n" + GbkBytes("[00:01]周杰伦-東風破") + "\n[00:02]小说\n", Utf8,
         "[ar:薛之谦]\n[00:01]周杰伦-東風破\n[00:02]小说\n"},
        {"our lyrics with a BOM and GBK lines", "\xEF\xBB\xBF[ar:Adele]\n" + GbkBytes("[00:01]你好\n[00:02]再见"), Utf8,
         "[ar:Adele]\n[00:01]你好\n[00:02]再见"},
        {"Latin lyrics", "[00:01]Je suis allé au café\n[00:02]señor", Utf8,
         "[00:01]Je suis allé au café\n[00:02]señor"},
        {"GBK settings whose one Chinese value is also valid UTF-8", GbkBytes("[Other]\r\nFont=小说\r\nSize=9\r\n"),
         Gbk, "[Other]\r\nFont=小说\r\nSize=9\r\n"},
        {"GBK lyrics whose every line is also valid UTF-8", GbkBytes("[ar:薛之谦]\n[00:01]小说\n"), Gbk,
         "[ar:薛之谦]\n[00:01]小说\n"},
        {"Latin and Cyrillic words in the two-byte shape", "[00:01]café\n[00:02]где\n[00:03]Ελλάδα\n", Utf8,
         "[00:01]café\n[00:02]где\n[00:03]Ελλάδα\n"},
        {"Cyrillic lyrics with one GBK line", "[00:01]Привет\n" + GbkBytes("[00:02]演员") + "\n[00:03]мир", Utf8,
         "[00:01]Привет\n[00:02]演员\n[00:03]мир"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base::DecideOwnFileEncoding(c.bytes), c.encoding);
        const std::string text = base::DecodeOwnFileText(c.bytes);
        EXPECT_EQ(text, c.text);
        ASSERT_TRUE(base::IsValidUtf8(text));
        const std::string added = text + "\n[00:09]小说 東風破\n";
        EXPECT_EQ(base::DecideOwnFileEncoding(added), Utf8);
        EXPECT_EQ(base::DecodeOwnFileText(added), added);
    }
}

TEST(OwnFileTextTest, LineIsReadInTheFileEncodingFirst) {
    using enum base::OwnFileEncoding;
    const struct {
        std::string line;
        base::OwnFileEncoding file;
        std::string text;
        base::OwnFileEncoding read;
        bool valid;
    } cases[] = {
        {GbkBytes("小说"), Gbk, "小说", Gbk, true},    {GbkBytes("小说"), Utf8, "С˵", Utf8, true},
        {GbkBytes("演员"), Utf8, "演员", Gbk, true},   {"第一行", Gbk, "第一行", Utf8, true},
        {"a\xFF", Utf8, "a\xEF\xBF\xBD", Utf8, false}, {"a\xFF", Gbk, "a\xEF\xBF\xBD", Gbk, false},
    };
    for (const auto& c : cases) {
        const base::OwnFileLine line = base::DecodeOwnFileLine(c.line, c.file);
        EXPECT_EQ(line.text, c.text) << c.text;
        EXPECT_EQ(line.encoding, c.read) << c.text;
        EXPECT_EQ(line.valid, c.valid) << c.text;
    }
}

// Every byte of Windows-1252 decodes (its unassigned ones as the C1
// controls of ISO-8859-1) and encodes back; characters it lacks do not.
TEST(TextTest, Windows1252RoundTripsEveryByte) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    const std::string text = base::Windows1252ToUtf8(all);
    EXPECT_TRUE(base::IsValidUtf8(text));
    EXPECT_EQ(base::Utf8ToWindows1252(text), all);
    EXPECT_EQ(base::Windows1252ToUtf8("Mot\xF6rhead \x80\x92\x9F\x81"), "Motörhead €’Ÿ\u0081");
    EXPECT_EQ(base::Utf8ToWindows1252("Björk – Cœur"), "Bj\xF6rk \x96 C\x9Cur");
    EXPECT_EQ(base::Utf8ToWindows1252("周"), std::nullopt);
    EXPECT_EQ(base::Utf8ToWindows1252("Dvořák"), std::nullopt);
    EXPECT_EQ(base::Utf8ToWindows1252("\u0080"), std::nullopt);  // a C1 control 1252 puts € in place of
    EXPECT_EQ(base::Utf8ToWindows1252("a\xFF"), std::nullopt);   // invalid UTF-8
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
