// Constant tables the tag and stream-information readers share: ID3v1
// genres, ASF object GUIDs, WMA attribute names, the Ogg page CRC and the
// MPEG audio header tables.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace media {

// ID3v1 genre names, indexed by the genre byte (0..147), written without
// their spaces.
inline constexpr size_t kGenreCount = 148;
extern const std::array<std::string_view, kGenreCount> kGenreNames;

// Index of the genre name equal to `name` (exact), or -1.
int GenreIndex(std::string_view name);

// ASF object GUIDs in the byte order in which they stand in ASF files
// (Data1, Data2, Data3 little-endian, then Data4 as is).
using AsfGuid = std::array<std::uint8_t, 16>;
extern const AsfGuid kAsfHeaderGuid;                      // 75B22630-668E-11CF-A6D9-00AA0062CE6C
extern const AsfGuid kAsfContentDescriptionGuid;          // 75B22633-668E-11CF-A6D9-00AA0062CE6C
extern const AsfGuid kAsfExtendedContentDescriptionGuid;  // D2D0A440-E307-11D2-97F0-00A0C95EA850
extern const AsfGuid kAsfCodecListGuid;                   // 86D15240-311D-11D0-A3A4-00A0C90348F6
extern const AsfGuid kAsfFilePropertiesGuid;              // 8CABDCA1-A947-11CF-8EE4-00C00C205365

// Names of the WMA attributes the WMA reader and writer handle.
extern const std::array<std::string_view, 11> kWmaAttributeNames;

// CRC-32 of Ogg pages: polynomial 0x04C11DB7, most significant bit first,
// no initial or final inversion. Entry i is the register after shifting
// byte i through eight steps.
extern const std::array<std::uint32_t, 256> kOggCrcTable;

// Feeds `data` into the Ogg page CRC register `crc`.
std::uint32_t Crc32Update(std::uint32_t crc, std::string_view data);

// MPEG audio header tables, indexed directly by the header's bit fields:
// version field (0 MPEG 2.5, 1 reserved, 2 MPEG 2, 3 MPEG 1), layer field
// (0 reserved, 1 Layer III, 2 Layer II, 3 Layer I), bit-rate field (0..15,
// 0 and 15 hold 0), sample-rate field (0..3, 3 holds 0).
extern const std::array<std::array<std::array<int, 16>, 4>, 4> kMpegBitrateTable;  // kbit/s
extern const std::array<std::array<int, 4>, 4> kMpegSampleRateTable;               // Hz
extern const std::array<std::string_view, 4> kMpegVersionNames;
extern const std::array<std::string_view, 4> kMpegLayerNames;
extern const std::array<std::string_view, 4> kMpegChannelModeNames;  // by channel-mode field

// Lowest bit rates (bit/s) at which each format's audio can be stored:
// the lowest MPEG rate, well under any WMA codec's, and a byte a second
// for the formats that compress silence to almost nothing. A header that
// claims a longer playing time than the file's bytes hold at that rate is
// junk, and the length is unknown.
inline constexpr double kLowestMpegBitRate = 8000;
inline constexpr double kLowestWmaBitRate = 1000;
inline constexpr double kLowestLosslessBitRate = 8;  // FLAC, Monkey's Audio
inline constexpr double kLowestVorbisBitRate = 8;

// True when `bytes` of audio can play for `seconds` at the lowest rate
// (one second of slack for headers and rounding).
bool CouldHold(std::uint64_t bytes, double seconds, double lowestBitRate);

// Stream figures a header may state. A sample rate outside 1 Hz to 768 kHz
// or a bit rate above what 768 kHz, 32 bits and 8 channels take (under
// 200 Mbit/s) comes from junk: the figure is unknown and shown empty.
inline constexpr std::uint64_t kHighestSampleRate = 768000;
inline constexpr double kHighestBitRate = 200e6;
bool IsPlausibleSampleRate(double hz);
bool IsPlausibleBitRate(double bitsPerSecond);

}  // namespace media
