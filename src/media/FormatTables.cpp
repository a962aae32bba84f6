/*
 * Defines the constant tables and small range checks that the format readers share, as declared in
 * FormatTables.h. Readers index the MPEG tables directly with raw header bit fields, so each table
 * keeps a slot for every field value, and reserved values hold 0. The Ogg CRC table is built at
 * compile time, and Crc32Update folds bytes through it one at a time. Nothing here changes after
 * start-up, so no call order is needed.
 */
#include "media/FormatTables.h"

namespace media {

// Position is the stored ID3v1 genre byte, so reordering or inserting a name changes what every
// existing tag reads as; GenreIndex matches these spellings exactly.
const std::array<std::string_view, kGenreCount> kGenreNames = {
    "Blues",
    "ClassicRock",
    "Country",
    "Dance",
    "Disco",
    "Funk",
    "Grunge",
    "Hip-Hop",
    "Jazz",
    "Metal",
    "NewAge",
    "Oldies",
    "Other",
    "Pop",
    "R&B",
    "Rap",
    "Reggae",
    "Rock",
    "Techno",
    "Industrial",
    "Alternative",
    "Ska",
    "DeathMetal",
    "Pranks",
    "Soundtrack",
    "Euro-Techno",
    "Ambient",
    "Trip-Hop",
    "Vocal",
    "Jazz+Funk",
    "Fusion",
    "Trance",
    "Classical",
    "Instrumental",
    "Acid",
    "House",
    "Game",
    "SoundClip",
    "Gospel",
    "Noise",
    "AlternRock",
    "Bass",
    "Soul",
    "Punk",
    "Space",
    "Meditative",
    "InstrumentalPop",
    "InstrumentalRock",
    "Ethnic",
    "Gothic",
    "Darkwave",
    "Techno-Industrial",
    "Electronic",
    "Pop-Folk",
    "Eurodance",
    "Dream",
    "SouthernRock",
    "Comedy",
    "Cult",
    "Gangsta",
    "Top40",
    "ChristianRap",
    "Pop/Funk",
    "Jungle",
    "NativeAmerican",
    "Cabaret",
    "NewWave",
    "Psychadelic",
    "Rave",
    "Showtunes",
    "Trailer",
    "Lo-Fi",
    "Tribal",
    "AcidPunk",
    "AcidJazz",
    "Polka",
    "Retro",
    "Musical",
    "Rock&Roll",
    "HardRock",
    "Folk",
    "Folk-Rock",
    "NationalFolk",
    "Swing",
    "FastFusion",
    "Bebob",
    "Latin",
    "Revival",
    "Celtic",
    "Bluegrass",
    "Avantgarde",
    "GothicRock",
    "ProgessiveRock",
    "PsychedelicRock",
    "SymphonicRock",
    "SlowRock",
    "BigBand",
    "Chorus",
    "EasyListening",
    "Acoustic",
    "Humour",
    "Speech",
    "Chanson",
    "Opera",
    "ChamberMusic",
    "Sonata",
    "Symphony",
    "BootyBass",
    "Primus",
    "PornGroove",
    "Satire",
    "SlowJam",
    "Club",
    "Tango",
    "Samba",
    "Folklore",
    "Ballad",
    "PowerBallad",
    "RhythmicSoul",
    "Freestyle",
    "Duet",
    "PunkRock",
    "DrumSolo",
    "Acapella",
    "Euro-House",
    "DanceHall",
    "Goa",
    "Drum&Bass",
    "Club-House",
    "Hardcore",
    "Terror",
    "Indie",
    "BritPop",
    "Negerpunk",
    "PolskPunk",
    "Beat",
    "ChristianGangstaRap",
    "HeavyMetal",
    "BlackMetal",
    "Crossover",
    "ContemporaryChristian",
    "ChristianRock",
    "Merengue",
    "Salsa",
    "TrashMetal",
    "Anime",
    "JPop",
    "Synthpop",
};

bool CouldHold(std::uint64_t bytes, double seconds, double lowestBitRate) {
    // The upper bound is the playing time at the lowest rate plus one second: 1000 bytes at 8
    // bit/s allow up to 1000 × 8 / 8 + 1 = 1001 seconds. A negative or NaN time fails.
    return seconds >= 0 && seconds <= double(bytes) * 8 / lowestBitRate + 1;
}

// The bounds are inclusive, 1 to 768000 Hz; NaN fails both comparisons and counts as implausible.
bool IsPlausibleSampleRate(double hz) { return hz >= 1 && hz <= double(kHighestSampleRate); }

// Zero is accepted, so an unstated rate of 0 passes while a negative one does not.
bool IsPlausibleBitRate(double bitsPerSecond) { return bitsPerSecond >= 0 && bitsPerSecond <= kHighestBitRate; }

// A linear scan that returns the first exact match; BuildId3v1Tag turns the -1 into byte 255.
int GenreIndex(std::string_view name) {
    for (size_t i = 0; i < kGenreNames.size(); ++i) {
        if (kGenreNames[i] == name) return static_cast<int>(i);
    }
    return -1;
}

// The bytes are compared as they lie in the file, so no field of a GUID may be byte-swapped here.
const AsfGuid kAsfHeaderGuid = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
const AsfGuid kAsfContentDescriptionGuid = {0x33, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                            0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
const AsfGuid kAsfExtendedContentDescriptionGuid = {0x40, 0xA4, 0xD0, 0xD2, 0x07, 0xE3, 0xD2, 0x11,
                                                    0x97, 0xF0, 0x00, 0xA0, 0xC9, 0x5E, 0xA8, 0x50};
const AsfGuid kAsfCodecListGuid = {0x40, 0x52, 0xD1, 0x86, 0x1D, 0x31, 0xD0, 0x11,
                                   0xA3, 0xA4, 0x00, 0xA0, 0xC9, 0x03, 0x48, 0xF6};
const AsfGuid kAsfFilePropertiesGuid = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                        0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};

// The count 11 is part of the type here and in the header; adding a name means changing both.
const std::array<std::string_view, 11> kWmaAttributeNames = {
    "WM/AlbumTitle", "WM/EncodedBy",  "WM/Genre",      "WM/Lyrics",      "WM/Track",   "WM/Year",
    "WM/URL",        "WM/UserWebURL", "WMFSDKVersion", "WM/TrackNumber", "WM/Picture",
};

namespace {

// Each entry shifts byte i to the top of the register and runs eight MSB-first steps, XORing the
// polynomial whenever a one bit leaves. For i = 1, seven shifts bring the bit to the top, and the
// eighth gives 0x04C11DB7.
constexpr std::array<std::uint32_t, 256> MakeOggCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t r = i << 24;
        for (int step = 0; step < 8; ++step) {
            r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
        }
        table[i] = r;
    }
    return table;
}

}  // namespace

// The constexpr copy lets Crc32Update index a compile-time table, while kOggCrcTable exposes the
// same values to other files.
constexpr std::array<std::uint32_t, 256> kOggCrcTableValue = MakeOggCrcTable();
const std::array<std::uint32_t, 256> kOggCrcTable = kOggCrcTableValue;

// The register's top byte, XORed with the data byte, picks the entry, and the register shifts left
// eight bits. Since the register is the only state, feeding data in pieces gives the same result
// as feeding it whole, and the caller supplies the starting value.
std::uint32_t Crc32Update(std::uint32_t crc, std::string_view data) {
    for (unsigned char b : data) {
        crc = (crc << 8) ^ kOggCrcTableValue[((crc >> 24) & 0xFF) ^ b];
    }
    return crc;
}

namespace {

// Reserved versions and layers map to kNone, and every table holds 0 at indices 0 and 15, so a bit
// rate of 0 marks a header the readers cannot use.
constexpr std::array<int, 16> kNone = {};
constexpr std::array<int, 16> kV1L1 = {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0};
constexpr std::array<int, 16> kV1L2 = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
constexpr std::array<int, 16> kV1L3 = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr std::array<int, 16> kV2L1 = {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0};
constexpr std::array<int, 16> kV2L23 = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};

}  // namespace

// [version field][layer field]: layer field 1 is Layer III, 3 is Layer I.
const std::array<std::array<std::array<int, 16>, 4>, 4> kMpegBitrateTable = {{
    {{kNone, kV2L23, kV2L23, kV2L1}},  // MPEG 2.5
    {{kNone, kNone, kNone, kNone}},    // reserved
    {{kNone, kV2L23, kV2L23, kV2L1}},  // MPEG 2
    {{kNone, kV1L3, kV1L2, kV1L1}},    // MPEG 1
}};

// Rows follow the version field and columns the sample-rate field: version 3 with field 1 gives
// 48000. The reserved row and column 3 hold 0.
const std::array<std::array<int, 4>, 4> kMpegSampleRateTable = {{
    {11025, 12000, 8000, 0},
    {0, 0, 0, 0},
    {22050, 24000, 16000, 0},
    {44100, 48000, 32000, 0},
}};

const std::array<std::string_view, 4> kMpegVersionNames = {"MPEG 2.5", "MPEG ?", "MPEG 2", "MPEG 1"};
const std::array<std::string_view, 4> kMpegLayerNames = {"Layer ?", "Layer III", "Layer II", "Layer I"};
// Indexed by the channel-mode field, where 3 means one channel; the mono and stereo words are the
// same ones ChannelText in the FLAC reader shows.
const std::array<std::string_view, 4> kMpegChannelModeNames = {"立体声", "立体声(Joint)", "双通道", "单声道"};

}  // namespace media
