// What TagLib reads from a file: the independent reader our results are
// checked against (linked into the tests only).
#pragma once

#include <string>

namespace media::test {

struct TaglibView {
    bool valid = false;
    std::string title, artist, album, comment, genre;
    unsigned year = 0, track = 0;
    int bitrate = 0, sampleRate = 0, channels = 0, seconds = 0;
    size_t pictureBytes = 0;  // the ID3v2 front cover (or first picture)
    std::string lyrics;       // the ID3v2 USLT frame
    std::string composer;     // the COMPOSER property (generic reader only)
};

TaglibView ReadWithTaglib(const std::string& path);

// The same for a file of any type TagLib knows, through its generic file
// reference; `lyrics` and `composer` are its LYRICS and COMPOSER
// properties (their first values).
TaglibView ReadAnyWithTaglib(const std::string& path);

}  // namespace media::test
