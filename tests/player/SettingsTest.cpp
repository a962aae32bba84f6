/*
 * Checks how the settings store parses and writes keys. Reads go through ReadSetting, ReadFlag,
 * ReadColour and ReadInt32, and writes through WriteSetting and WriteFlag. Each test runs inside a
 * test::TempHome, so the settings file starts absent. The tests pin the exact bytes written,
 * including section order and line endings.
 */
#include "player/Settings.h"

#include "PlayerTestSupport.h"

#include <gtest/gtest.h>

namespace player {
namespace {

TEST(Settings, MissingFileReadsAsNoKeys) {
    test::TempHome home;
    // With no settings file, each reader returns its empty value: an empty string, false or zero.
    EXPECT_EQ(ReadSetting(kOtherSearch), "");
    EXPECT_FALSE(ReadFlag(kVisionSpectrum));
    EXPECT_EQ(ReadColour(kThemeBarColor), 0);
    EXPECT_EQ(ReadInt32(kOrtherNextPlay), 0);
}

TEST(Settings, FlagsAreExactlyTOrF) {
    test::TempHome home;
    // Only upper-case "T" and "F" read as a flag. Lower case, "True", "1" and an empty value all
    // read as nullopt, so callers keep their own default.
    const struct {
        const char* stored;
        std::optional<bool> read;
    } cases[] = {{"T", true},         {"F", false},           {"t", std::nullopt},
                 {"f", std::nullopt}, {"True", std::nullopt}, {"", std::nullopt},
                 {"1", std::nullopt}};
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteSetting(kVisionEffects, c.stored));
        EXPECT_EQ(ReadFlag(kVisionEffects), c.read) << c.stored;
    }
    // The expected bytes show the loop's last write ("1") still kept under [Vision], and the new
    // key added in a fresh [Orther] section after it.
    ASSERT_TRUE(WriteFlag(kOrtherLyricOn, true));
    EXPECT_EQ(test::ReadBytes(SettingsFilePath()), "[Vision]\nEffects=1\n[Orther]\nLyricOn=T\n");
}

TEST(Settings, OrtherAndOtherAreDifferentSections) {
    test::TempHome home;
    // The section name must match exactly. Mode sits only under [Other] and Search only under
    // [Orther], so both reads come back empty.
    test::WriteBytes(SettingsFilePath(), "[Other]\r\nMode=3\r\n[Orther]\r\nSearch=网易\r\n");
    EXPECT_EQ(ReadSetting(kOrtherMode), "");
    EXPECT_EQ(ReadSetting(kOtherSearch), "");
    // Each write lands after the last key of its own section and keeps the file's CRLF endings, as
    // the expected bytes show.
    ASSERT_TRUE(WriteSetting(kOrtherMode, "2"));
    ASSERT_TRUE(WriteSetting(kOtherSearch, "QQ音乐"));
    EXPECT_EQ(test::ReadBytes(SettingsFilePath()),
              "[Other]\r\nMode=3\r\nSearch=QQ音乐\r\n[Orther]\r\nSearch=网易\r\nMode=2\r\n");
}

TEST(Settings, NumbersAndColours) {
    test::TempHome home;
    // Colours and 32-bit integers parse alike. Leading spaces are skipped and a fractional part is
    // cut, so "255.9" gives 255. Text, empty values and values past 32 bits, such as 99999999999,
    // give 0. They differ only on "1e300": the colour is 0 while the integer reads as 1.
    const struct {
        const char* stored;
        int colour;
        int32_t integer;
    } cases[] = {{"12615935", 12615935, 12615935},
                 {"255.9", 255, 255},
                 {"", 0, 0},
                 {"abc", 0, 0},
                 {" 7", 7, 7},
                 {"-3", -3, -3},
                 {"99999999999", 0, 0},
                 {"1e300", 0, 1}};
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteSetting(kThemeDefaultColor, c.stored));
        ASSERT_TRUE(WriteSetting(kOrtherNextPlay, c.stored));
        EXPECT_EQ(ReadColour(kThemeDefaultColor), c.colour) << c.stored;
        EXPECT_EQ(ReadInt32(kOrtherNextPlay), c.integer) << c.stored;
    }
}

}  // namespace
}  // namespace player
