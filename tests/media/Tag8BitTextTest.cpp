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
// the shapes Chinese titles take, so that the Latin rules never starve the
// GBK side: alone, beside another, after a word, before a bracket.
TEST(Tag8BitTextTest, ReadsEveryCommonHanziInMixedTexts) {
    std::vector<std::string> hanzi;
    for (int lead = 0xB0; lead <= 0xD7; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE && !(lead == 0xD7 && trail > 0xF9); ++trail)
            hanzi.push_back(std::string{static_cast<char>(lead), static_cast<char>(trail)});
    }
    int misread = 0;
    for (size_t i = 0; i < hanzi.size(); ++i) {
        const std::string& h = hanzi[i];
        for (const std::string& bytes :
             {h, h + hanzi[(i * 7 + 3) % hanzi.size()], "Jay " + h, h + "(Live)", "MV" + h}) {
            if (Decode8BitTagText(bytes) != base::GbkToUtf8(bytes)) {
                ++misread;
                ADD_FAILURE() << "misread " << base::GbkToUtf8(bytes);
            }
            if (misread > 10) return;
        }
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
        // UTF-8 cut inside its last character reads without it.
        {"\xE4\xB9\x85\xE7\x9F", "久", Tag8BitEncoding::Utf8},
        {"Bj\xC3\xB6rk \xC3", "Björk ", Tag8BitEncoding::Utf8},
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

// What the ID3v1 writer stores reads back as the text: Windows-1252 where
// it holds the text (as other readers of ID3v1 expect), else GBK, else
// UTF-8 (Korean, which GBK lacks).
TEST(Tag8BitTextTest, EncodesSoThatTheSameDecisionReadsBack) {
    std::vector<const char*> names(std::begin(kGbkNames), std::end(kGbkNames));
    names.insert(names.end(), std::begin(kLatinNames), std::end(kLatinNames));
    names.insert(names.end(), std::begin(kUtf8Names), std::end(kUtf8Names));
    for (const char* extra : {"Él", "Ça va", "時", "где", "Ω", "BTS 방탄소년단"}) names.push_back(extra);
    for (const char* name : names) EXPECT_EQ(Decode8BitTagText(Encode8BitTagText(name).bytes), name) << name;
    EXPECT_EQ(Encode8BitTagText("Björk").bytes, "Bj\xF6rk");
    EXPECT_EQ(Encode8BitTagText("Björk").encoding, Tag8BitEncoding::Windows1252);
    EXPECT_EQ(Encode8BitTagText("周杰伦").bytes, base::Utf8ToGbk("周杰伦"));
    EXPECT_EQ(Encode8BitTagText("BTS 방탄소년단").encoding, Tag8BitEncoding::Utf8);
    EXPECT_EQ(Encode8BitTagText("plain").encoding, Tag8BitEncoding::Ascii);
}

}  // namespace
