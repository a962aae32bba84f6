/*
 * Pins entries of the shared format tables against fixed values: ID3v1 genre names by byte, ASF
 * GUIDs in file byte order, the Ogg CRC table and its running update, and the MPEG bitrate, sample
 * rate and name tables.
 */
#include "media/FormatTables.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace media;

// Besides fixed entries, this checks that GenreIndex matches names exactly, so "pop" and "" give
// -1, and that no name holds a space (e.g. "HardRock").
TEST(FormatTablesTest, GenreNamesByByte) {
    EXPECT_EQ(kGenreNames[0], "Blues");
    EXPECT_EQ(kGenreNames[13], "Pop");
    EXPECT_EQ(kGenreNames[79], "HardRock");
    EXPECT_EQ(kGenreNames[80], "Folk");
    EXPECT_EQ(kGenreNames[147], "Synthpop");
    EXPECT_EQ(GenreIndex("Pop"), 13);
    EXPECT_EQ(GenreIndex("pop"), -1);
    EXPECT_EQ(GenreIndex(""), -1);
    for (auto name : kGenreNames) {
        EXPECT_EQ(name.find(' '), std::string_view::npos) << name;
    }
}

// Each GUID as written in the usual text form must match its bytes in file
// order (first three groups little-endian).
AsfGuid FromText(const char* text) {
    // The sscanf result is not checked, so a malformed text leaves some groups unset.
    unsigned d1, d2, d3, d4[8];
    std::sscanf(text, "%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x", &d1, &d2, &d3, &d4[0], &d4[1], &d4[2], &d4[3], &d4[4],
                &d4[5], &d4[6], &d4[7]);
    AsfGuid g{};
    // The first group goes low byte first, e.g. "75B22630" gives bytes 30 26 B2 75; the next two
    // groups do the same in two bytes each, and the last eight bytes keep text order.
    for (int i = 0; i < 4; ++i) g[i] = static_cast<std::uint8_t>(d1 >> (8 * i));
    for (int i = 0; i < 2; ++i) g[4 + i] = static_cast<std::uint8_t>(d2 >> (8 * i));
    for (int i = 0; i < 2; ++i) g[6 + i] = static_cast<std::uint8_t>(d3 >> (8 * i));
    for (int i = 0; i < 8; ++i) g[8 + i] = static_cast<std::uint8_t>(d4[i]);
    return g;
}

TEST(FormatTablesTest, AsfGuidsInFileByteOrder) {
    EXPECT_EQ(kAsfHeaderGuid, FromText("75B22630-668E-11CF-A6D9-00AA0062CE6C"));
    EXPECT_EQ(kAsfContentDescriptionGuid, FromText("75B22633-668E-11CF-A6D9-00AA0062CE6C"));
    EXPECT_EQ(kAsfExtendedContentDescriptionGuid, FromText("D2D0A440-E307-11D2-97F0-00A0C95EA850"));
    EXPECT_EQ(kAsfCodecListGuid, FromText("86D15240-311D-11D0-A3A4-00A0C90348F6"));
    EXPECT_EQ(kAsfFilePropertiesGuid, FromText("8CABDCA1-A947-11CF-8EE4-00C00C205365"));
    EXPECT_EQ(kWmaAttributeNames.front(), "WM/AlbumTitle");
    EXPECT_EQ(kWmaAttributeNames.back(), "WM/Picture");
}

// An empty piece leaves the running value as it was, and chaining two pieces gives the same result
// as the whole, so a page can be checked in parts starting from 0.
TEST(FormatTablesTest, OggCrc) {
    EXPECT_EQ(kOggCrcTable[0], 0u);
    EXPECT_EQ(kOggCrcTable[1], 0x04C11DB7u);
    EXPECT_EQ(Crc32Update(0, "123456789"), 0x89A1897Fu);
    EXPECT_EQ(Crc32Update(0x12345678, ""), 0x12345678u);
    // Feeding in two pieces is feeding the whole.
    EXPECT_EQ(Crc32Update(Crc32Update(0, "1234"), "56789"), 0x89A1897Fu);
}

TEST(FormatTablesTest, MpegTables) {
    EXPECT_EQ(kMpegBitrateTable[3][1][9], 128);   // MPEG 1 Layer III
    EXPECT_EQ(kMpegBitrateTable[2][1][9], 80);    // MPEG 2 Layer III
    EXPECT_EQ(kMpegBitrateTable[3][3][14], 448);  // MPEG 1 Layer I
    EXPECT_EQ(kMpegBitrateTable[3][2][14], 384);  // MPEG 1 Layer II
    EXPECT_EQ(kMpegBitrateTable[0][3][14], 256);  // MPEG 2.5 Layer I
    // For every version and layer index, bitrate indexes 0 and 15 hold 0; layer index 0 and
    // sample-rate index 3 hold 0 for every version.
    for (int v = 0; v < 4; ++v) {
        for (int l = 0; l < 4; ++l) {
            EXPECT_EQ(kMpegBitrateTable[v][l][0], 0);
            EXPECT_EQ(kMpegBitrateTable[v][l][15], 0);
        }
        EXPECT_EQ(kMpegBitrateTable[v][0][5], 0);  // reserved layer
        EXPECT_EQ(kMpegSampleRateTable[v][3], 0);
    }
    // Version index 1 has no bitrates either, though its layer index is valid.
    EXPECT_EQ(kMpegBitrateTable[1][1][5], 0);  // reserved version
    // Version index 3 is MPEG 1 and 0 is MPEG 2.5, matching the name table and the bitrate checks
    // above.
    EXPECT_EQ(kMpegSampleRateTable[3][0], 44100);
    EXPECT_EQ(kMpegSampleRateTable[0][2], 8000);
    EXPECT_EQ(kMpegChannelModeNames[3], "单声道");
    EXPECT_EQ(kMpegVersionNames[3], "MPEG 1");
    EXPECT_EQ(kMpegLayerNames[1], "Layer III");
}

}  // namespace
