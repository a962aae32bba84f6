#include "base/Text.h"
#include "media/Tag8BitText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

using media::Decode8BitTagText;
using media::Encode8BitTagText;
using media::Tag8BitEncoding;

// Real names as taggers store them: GBK from Chinese taggers (simplified
// and traditional, alone and beside ASCII), Latin-1/Windows-1252 from lame
// and id3lib, UTF-8 from ffmpeg.
const char* const kGbkNames[] = {
    "周杰伦",
    "七里香",
    "東風破",
    "周杰倫",
    "王菲",
    "邓丽君",
    "鄧麗君",
    "张学友",
    "張學友",
    "刘德华",
    "劉德華",
    "孙燕姿",
    "孫燕姿",
    "林俊傑",
    "陈奕迅",
    "陳奕迅",
    "五月天",
    "薛之谦",
    "小说",
    "谢谢",
    "演员",
    "青花瓷",
    "发如雪",
    "说好的幸福呢",
    "黃家駒",
    "張惠妹",
    "時間",
    "風語",
    "與你",
    "齊秦",
    "費玉清",
    "謝霆鋒",
    "許嵩",
    "蘇打綠",
    "長城",
    "難忘今宵",
    "歡樂頌",
    "萬歲",
    "親愛的",
    "無間道",
    "趙雷",
    "譚詠麟",
    "鳳凰傳奇",
    "時間都去哪兒了",
    "Jay Chou 周杰伦",
    "Beyond乐队",
    "MV版",
    "F4流星花园",
    "周杰伦 - 七里香 (Live)",
    "Track 01 晴天",
    "《七里香》",
    "周杰倫 Jay",
    "TFBOYS-青春修炼手册",
    "Jay 風",
    "王菲 Faye Wong",
    "G.E.M.邓紫棋",
    "林俊傑 JJ Lin",
    "第3集",
    "A-Lin 給我一個理由忘記",
    "李宗盛 - 山丘（Live）",
};

const char* const kLatinNames[] = {
    "Motörhead",
    "Björk",
    "Beyoncé",
    "Sigur Rós",
    "Mötley Crüe",
    "Hüsker Dü",
    "Céline Dion",
    "Édith Piaf",
    "Françoise Hardy",
    "Ólafur Arnalds",
    "Ólöf Arnalds",
    "Røyksopp",
    "Mañana",
    "Coração",
    "Canções",
    "Camões",
    "São Paulo",
    "Ça plane pour moi",
    "Zoë",
    "Don’t Stop",
    "I’m Yours",
    "Björk Guðmundsdóttir",
    "Jóhann Jóhannsson",
    "Dimanche à Bamako",
    "Café del Mar",
    "Blue Öyster Cult",
    "Queensrÿche",
    "Mägo de Oz",
    "Ángel",
    "Über",
    "Émilie Simon",
    "Sinéad O'Connor",
    "Die Ärzte",
    "Sébastien Tellier",
    "Cœur de pirate",
    "Les Négresses Vertes",
    "Niña Pastori",
    "Héroes del Silencio",
    "Tiësto",
    "Mùm",
    "L'Été Indien",
    "À bout de souffle",
    "Señorita",
    "Amadou & Mariam – Dimanche à Bamako",
};

const char* const kUtf8Names[] = {
    "周杰伦",          "久石譲",       "七里香",    "東風破",      "宇多田ヒカル",   "坂本龍一", "Björk",
    "Beyoncé",         "Sigur Rós",    "Motörhead", "Mötley Crüe", "Émilie Simon",   "Röyksopp", "Céline Dion",
    "Jay Chou 周杰伦", "Мумий Тролль", "Ελλάδα",    "Dvořák",      "Antonín Dvořák",
};

TEST(Tag8BitTextTest, ReadsRealNamesAsWritten) {
    for (const char* name : kGbkNames) {
        const std::string bytes = base::Utf8ToGbk(name);
        EXPECT_EQ(Decode8BitTagText(bytes), name) << "GBK " << name;
        EXPECT_EQ(media::Decide8BitTagEncoding(bytes), Tag8BitEncoding::Gbk) << name;
    }
    for (const char* name : kLatinNames) {
        const std::optional<std::string> bytes = base::Utf8ToWindows1252(name);
        ASSERT_TRUE(bytes) << name;
        EXPECT_EQ(Decode8BitTagText(*bytes), name) << "Windows-1252 " << name;
    }
    for (const char* name : kUtf8Names) EXPECT_EQ(Decode8BitTagText(name), name) << "UTF-8 " << name;
}

// Every common character (GB2312's first level, the 3755 most used) in
// the shapes Chinese titles take: alone, beside another, after a word,
// before a bracket. A few read otherwise where the other reading is as
// plausible ("Jay è" is UTF-8 for GBK "Jay 猫"); they stay rare.
TEST(Tag8BitTextTest, ReadsEveryCommonHanziInMixedTexts) {
    std::vector<std::string> hanzi;
    for (int lead = 0xB0; lead <= 0xD7; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE && !(lead == 0xD7 && trail > 0xF9); ++trail)
            hanzi.push_back(std::string{static_cast<char>(lead), static_cast<char>(trail)});
    }
    int total = 0;
    std::vector<std::string> misread;
    for (size_t i = 0; i < hanzi.size(); ++i) {
        const std::string& h = hanzi[i];
        for (const std::string& bytes :
             {h, h + hanzi[(i * 7 + 3) % hanzi.size()], "Jay " + h, h + "(Live)", "MV" + h}) {
            ++total;
            if (Decode8BitTagText(bytes) != base::GbkToUtf8(bytes)) misread.push_back(base::GbkToUtf8(bytes));
        }
    }
    EXPECT_LE(misread.size(), total / 1000u) << "first misread: " << (misread.empty() ? "" : misread.front());
    for (const std::string_view alone : {"芦", "庐", "谩", "茫", "路", "猫"}) {
        EXPECT_EQ(Decode8BitTagText(base::Utf8ToGbk(alone)), alone) << "alone";
    }
}

TEST(Tag8BitTextTest, DecidesByShape) {
    struct Case {
        std::string bytes;
        const char* text;
        Tag8BitEncoding encoding;
    };
    const Case cases[] = {
        {"Plain ASCII", "Plain ASCII", Tag8BitEncoding::Ascii},
        {"", "", Tag8BitEncoding::Ascii},
        // "ö" + "r" is the GBK pair 鰎: Latin inside an ASCII word.
        {"Mot\xF6rhead", "Motörhead", Tag8BitEncoding::Windows1252},
        // é as the last byte, or before a space, is no GBK at all.
        {"Beyonc\xE9", "Beyoncé", Tag8BitEncoding::Windows1252},
        // GBK 小说 is valid UTF-8 too ("С˵"): it reads as Chinese.
        {"\xD0\xA1\xCB\xB5", "小说", Tag8BitEncoding::Gbk},
        // 東 is 96 7C: its second byte is "|".
        {"\x96\x7C\xEF\x4C\xC6\xC6", "東風破", Tag8BitEncoding::Gbk},
        // UTF-8 that GBK would read as 贸: a Latin letter beside ASCII.
        {"Sigur R\xC3\xB3s", "Sigur Rós", Tag8BitEncoding::Utf8},
        {"\xE5\x91\xA8\xE6\x9D\xB0\xE4\xBC\xA6", "周杰伦", Tag8BitEncoding::Utf8},
        // The unassigned Windows-1252 bytes read as their C1 controls.
        {"a\x81\x8D\x8F\x90\x9D", "a\u0081\u008D\u008F\u0090\u009D", Tag8BitEncoding::Windows1252},
        {"\x80 \x99", "€ ™", Tag8BitEncoding::Windows1252},
        // Not valid in GBK nor UTF-8: every byte still reads.
        {"\xFF\xFE", "ÿþ", Tag8BitEncoding::Windows1252},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decode8BitTagText(c.bytes), c.text) << c.text;
        EXPECT_EQ(media::Decide8BitTagEncoding(c.bytes), c.encoding) << c.text;
    }
}

// A fixed-width field (ID3v1) cut inside its last character reads without
// that character, in GBK as in UTF-8; text of its own length (an ID3v2
// frame) is never read so, as no writer cuts it.
TEST(Tag8BitTextTest, FixedWidthFieldCutInsideItsLastCharacter) {
    using media::Tag8BitField;
    const std::string title = "周杰伦 - 千里之外 (feat. 费玉清)";
    const struct {
        std::string bytes;
        const char* field;  // read as a fixed-width field
        const char* frame;  // read as a frame
    } cases[] = {
        {base::Utf8ToGbk(title).substr(0, 30), "周杰伦 - 千里之外 (feat. 费玉", nullptr},
        {title.substr(0, 31), "周杰伦 - 千里之外 (feat.", nullptr},
        {"\xE4\xB9\x85\xE7\x9F", "久", "ä¹…çŸ"},
        {"Bj\xC3\xB6rk \xC3", "Björk ", "BjÃ¶rk Ã"},
        {base::Utf8ToGbk("七里香") + "\xC6", "七里香", "ÆßÀïÏãÆ"},
        // Windows-1252 text with one accented letter at its end.
        {"Le Caf\xE9", "Le Café", "Le Café"},
        {"Dimanche \xE0", "Dimanche à", "Dimanche à"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decode8BitTagText(c.bytes, Tag8BitField::FixedWidth), c.field) << c.field;
        if (c.frame != nullptr) {
            EXPECT_EQ(Decode8BitTagText(c.bytes, Tag8BitField::Frame), c.frame) << c.field;
        }
    }
}

// Names and texts that earlier judgements misread, each in the encoding
// its writer uses: GBK from Chinese taggers (Western letters and pinyin
// included), Windows-1252 punctuation and capitals before letters, UTF-8
// Latin text with one accented letter or sign.
TEST(Tag8BitTextTest, ReadsAsWrittenWhereRulesWentWrong) {
    const struct {
        const char* text;
        const char* writer;
    } cases[] = {
        {"Céline Dion", "GBK"},
        {"Déjà Vu", "GBK"},
        {"Zhōu Jiélún", "GBK"},
        {"窦靖童", "GBK"},
        {"陳綺貞", "GBK"},
        {"斐济", "GBK"},
        {"寮國", "GBK"},
        {"電池", "GBK"},
        {"類別", "GBK"},
        {"¡Viva la Gloria!", "CP1252"},
        {"¿Por Que?", "CP1252"},
        {"‘Round Midnight", "CP1252"},
        {"’Til Tuesday", "CP1252"},
        {"…Baby One More Time", "CP1252"},
        {"25°C", "CP1252"},
        {"Ça plane pour moi", "CP1252"},
        {"Él", "CP1252"},
        {"Öl", "CP1252"},
        {"Ñu", "CP1252"},
        {"©Sony", "CP1252"},
        {"±Plus", "CP1252"},
        {"£ondon", "CP1252"},
        {"Korçë", "CP1252"},
        {"¡Uno!", "CP1252"},
        {"La donna è mobile", "UTF-8"},
        {"Ela é linda", "UTF-8"},
        {"Sigur\u00A0Rós", "UTF-8"},
        {"10×15", "UTF-8"},
        {"2 × 3", "UTF-8"},
        {"где", "UTF-8"},
        {"Привет", "UTF-8"},
    };
    for (const auto& c : cases) {
        const std::string writer = c.writer;
        const std::string bytes = writer == "GBK"      ? base::Utf8ToGbk(c.text)
                                  : writer == "CP1252" ? base::Utf8ToWindows1252(c.text).value_or("")
                                                       : std::string(c.text);
        EXPECT_EQ(Decode8BitTagText(bytes), c.text) << writer;
    }
}

// The values of one frame read in the encoding decided for all of them
// joined, so a tag that joins them into one value (a 2.4 frame saved as
// 2.3) shows the same text: alone, "a°" would read as Windows-1252 and the
// second value as GBK.
TEST(Tag8BitTextTest, ValuesOfOneFrameReadAsTheyReadJoined) {
    const std::vector<std::vector<std::string_view>> frames = {
        {"a\xB0", "0\x90\x8A"},
        {"\xD6\xDC\xBD\xDC\xC2\xD7", "Mot\xF6rhead"},
        {"\xD6\xDC\xBD\xDC\xC2\xD7", "\xC6\xDF\xC0\xEF\xCF\xE3"},
        {"Bj\xC3\xB6rk", "\xE5\x91\xA8\xE6"},
        {"AC", "DC"},
    };
    for (const auto& values : frames) {
        std::string joined;
        for (std::string_view value : values) joined += (joined.empty() ? "" : "/") + std::string(value);
        std::string shown;
        for (const std::string& text : media::Decode8BitTagValues(values)) shown += (shown.empty() ? "" : "/") + text;
        EXPECT_EQ(shown, Decode8BitTagText(joined)) << joined;
    }
    EXPECT_EQ(media::Decode8BitTagValues({"\xC6\xDF", "\xC0\xEF"}), (std::vector<std::string>{"七", "里"}));
}

// Tags and the program's own files judge the same bytes alike wherever a
// tag reads them as GBK or UTF-8 (own files have no Windows-1252 reading).
TEST(Tag8BitTextTest, TagsAndOwnFilesReadTheSameBytesAlike) {
    for (const std::string& bytes : {"где"s, "é"s, "Мумий Тролль"s, "Björk"s, "\xD0\xA1\xCB\xB5"s, "\xC2\xB7"s,
                                     base::Utf8ToGbk("谢谢"), base::Utf8ToGbk("Céline Dion"), "La donna \xC3\xA8"s}) {
        const media::Tag8BitEncoding encoding = media::Decide8BitTagEncoding(bytes);
        ASSERT_TRUE(encoding == Tag8BitEncoding::Gbk || encoding == Tag8BitEncoding::Utf8) << bytes;
        EXPECT_EQ(Decode8BitTagText(bytes), base::DecodeOwnFileText(bytes)) << bytes;
    }
}

// What the ID3v1 writer stores reads back as the text: Windows-1252 where
// it holds the text (as other readers of ID3v1 expect), else GBK, else
// UTF-8 (Korean, which GBK lacks).
TEST(Tag8BitTextTest, EncodesSoThatTheSameDecisionReadsBack) {
    std::vector<const char*> names(std::begin(kGbkNames), std::end(kGbkNames));
    names.insert(names.end(), std::begin(kLatinNames), std::end(kLatinNames));
    names.insert(names.end(), std::begin(kUtf8Names), std::end(kUtf8Names));
    for (const char* extra : {"Él", "Ça va", "時", "где", "Ω", "BTS 방탄소년단", "¡Uno!", "25°C"})
        names.push_back(extra);
    for (const char* name : names) EXPECT_EQ(Decode8BitTagText(Encode8BitTagText(name).bytes), name) << name;
    EXPECT_EQ(Encode8BitTagText("Björk").bytes, "Bj\xF6rk");
    EXPECT_EQ(Encode8BitTagText("Björk").encoding, Tag8BitEncoding::Windows1252);
    EXPECT_EQ(Encode8BitTagText("周杰伦").bytes, base::Utf8ToGbk("周杰伦"));
    EXPECT_EQ(Encode8BitTagText("BTS 방탄소년단").encoding, Tag8BitEncoding::Utf8);
    EXPECT_EQ(Encode8BitTagText("plain").encoding, Tag8BitEncoding::Ascii);
    // What Windows-1252 holds is stored so, as Latin-1 readers read it.
    for (const char* typed : {"¡Uno!", "25°C"}) {
        for (const auto field : {media::Tag8BitField::Frame, media::Tag8BitField::FixedWidth}) {
            const media::Tag8BitBytes stored = Encode8BitTagText(typed, field);
            EXPECT_EQ(stored.encoding, Tag8BitEncoding::Windows1252) << typed;
            EXPECT_EQ(stored.bytes, base::Utf8ToWindows1252(typed)) << typed;
            EXPECT_EQ(Decode8BitTagText(stored.bytes, field), typed);
        }
    }
}

}  // namespace
