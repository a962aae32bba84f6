// How fields an MP3 shows from its ID3v1 and APEv2 tags go into a new
// ID3v2 tag: our reader reads every copy as it showed the field, and a
// copy is text only where the 8-bit reading is certain.
#include "media/Id3v1.h"
#include "media/Id3v2.h"
#include "media/Id3v2Carry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace std::string_literals;

namespace {

using namespace media;

std::string Field(const std::string& bytes, size_t size) { return (bytes + std::string(size, '\0')).substr(0, size); }

// An ID3v1.1 block: title, artist, track 3, genre byte.
std::string Block(const std::string& title, const std::string& artist, int genre) {
    return "TAG" + Field(title, 30) + Field(artist, 30) + Field("Album", 30) + "2001" + Field("", 28) + '\0' + '\x03' +
           static_cast<char>(genre);
}

// What an encoding-0 frame of the copied bytes, or a frame of the copied
// text, reads as.
std::string ReadBack(const CarriedValue& carried) {
    return carried.stored8Bit ? DecodeId3v2FrameText(std::string(1, '\0') + carried.value) : carried.value;
}

TEST(Id3v2CarryTest, CopiesReadAsShownAndTextOnlyWhereCertain) {
    enum class Copy { Bytes, Text, Either };
    struct Case {
        const char* name;
        std::string title;     // ID3v1 bytes
        std::string apeTitle;  // APEv2 title, "" for none
        Copy copy;
        std::string value;  // the bytes or text copied, where told
    };
    const Case cases[] = {
        {"ASCII", "Hello", "", Copy::Bytes, "Hello"},
        // Windows-1252 whose GBK reading scores far below: as text.
        {"Latin-1 that is GBK too",
         "\xC7"
         "a Ira",
         "", Copy::Text, "Ça Ira"},
        {"Latin-1 symbol before a letter", "\xA3ondon", "", Copy::Text, "£ondon"},
        {"GBK of common hanzi", "\xD6\xDC\xBD\xDC\xC2\xD7", "", Copy::Text, "周杰伦"},
        {"Windows-1252 punctuation before an accented letter",
         "\x85"
         "\xE9tait",
         "", Copy::Bytes,
         "\x85"
         "\xE9tait"},
        {"GBK that is valid UTF-8", "\xF1\xBC\xBE\xB8\xCD\xAF", "", Copy::Text, "窦靖童"},
        {"UTF-8 Chinese", "久石譲", "", Copy::Text, "久石譲"},
        // "a" and ten CJK characters cut at 30 bytes: read without the
        // cut one, copied as that text.
        {"UTF-8 cut inside its last character", "a久石譲久石譲久石譲\xE4\xB9"s, "", Copy::Text, "a久石譲久石譲久石譲"},
        // GBK cut at 30 bytes: whatever its reading, the copy reads so.
        {"GBK cut inside its last character",
         "\xD6\xDC\xBD\xDC\xC2\xD7 - \xC7\xA7\xC0\xEF\xD6\xAE\xCD\xE2 (feat. \xB7\xD1\xD3\xF1\xC7", "", Copy::Either,
         ""},
        {"APEv2 holds the same", "Same", "Same", Copy::Bytes, "Same"},
        {"APEv2 holds another value", "V1 Title", "Ape Title", Copy::Text, "Ape Title"},
    };
    for (const Case& c : cases) {
        OtherMp3Tags others;
        others.id3v1Block = Block(c.title, "Artist", 12);
        others.ape.Title = c.apeTitle;
        TagFields shown;
        ASSERT_TRUE(ParseId3v1Tag(others.id3v1Block, shown)) << c.name;
        if (!c.apeTitle.empty()) shown.Title = c.apeTitle;  // APEv2 leads
        const std::optional<CarriedValue> carried = CarryShownField(&TagFields::Title, shown, &others);
        if (!carried) {
            // No frame is allowed only where a copy would read otherwise.
            EXPECT_EQ(c.copy, Copy::Either) << c.name;
            continue;
        }
        EXPECT_EQ(ReadBack(*carried), shown.Title) << c.name;
        if (c.copy == Copy::Bytes) {
            EXPECT_TRUE(carried->stored8Bit) << c.name;
        }
        if (c.copy == Copy::Text) {
            EXPECT_FALSE(carried->stored8Bit) << c.name;
        }
        if (!c.value.empty()) {
            EXPECT_EQ(carried->value, c.value) << c.name;
        }
    }

    // The genre by its number, the track as it shows; without the other
    // tags, or where the APEv2 tag gives another value, the shown text.
    OtherMp3Tags others;
    others.id3v1Block = Block("T", "A", 1);
    TagFields shown;
    ASSERT_TRUE(ParseId3v1Tag(others.id3v1Block, shown));
    EXPECT_EQ(CarryShownField(&TagFields::Genre, shown, &others)->value, "(1)");
    EXPECT_EQ(CarryShownField(&TagFields::Track, shown, &others)->value, "3");
    EXPECT_EQ(CarryShownField(&TagFields::Genre, shown, nullptr)->value, "ClassicRock");
    others.ape.Genre = "Pop";
    shown.Genre = "Pop";
    EXPECT_EQ(CarryShownField(&TagFields::Genre, shown, &others)->value, "Pop");
    shown.Composer = "From APEv2";
    others.ape.Composer = "From APEv2";
    EXPECT_EQ(CarryShownField(&TagFields::Composer, shown, &others)->value, "From APEv2");
}

}  // namespace
