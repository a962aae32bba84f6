// The tag record every reader fills and every writer reads.
//
// Texts are UTF-8; `Picture` holds the image file's bytes as they stand.
// Readers change only the fields they set; writers only read the record.
#pragma once

#include <string>

namespace media {

struct TagFields {
    std::string Artist;
    std::string Title;
    std::string Album;
    std::string Copyright;
    std::string Comment;
    std::string Track;     // track number as text, e.g. "3" or "3/12"
    std::string Encoding;  // encoder or format description
    std::string Genre;
    std::string Lyrics;
    std::string Year;  // year or date
    std::string Url;
    std::string Composer;
    std::string Version;     // encoder SDK version (WMA)
    std::string Reserved;    // kept empty: no reader or writer sets it
    std::string Bitrate;     // kbit/s as text
    std::string SampleRate;  // Hz as text
    std::string Channels;    // channel text, e.g. "立体声"
    std::string Performer;
    std::string Description;
    std::string Duration;  // "mm:ss", see FormatMinutesSeconds
    std::string Picture;   // cover picture: the image file's bytes
    std::string WmTrack;   // WMA zero-based track attribute

    bool operator==(const TagFields&) const = default;
};

// Empties every field except WmTrack.
void ClearTagFields(TagFields& record);

}  // namespace media
