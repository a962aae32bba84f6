// Length of an audio file without a stream handle, so measuring never
// touches the streams of the player. Safe from any thread.
#pragma once

#include <string>

namespace audio::lib {

// Length in seconds, or a negative value when the file cannot be decoded;
// the same length a stream of the file reports. The file's extension names
// the format: an MP3's length comes from its info frame or a walk over its
// frame headers, an MP4's or WAV's from the container's header; any other
// file, and one that is not what its extension says, opens a decoder.
double ProbeLengthSeconds(const std::string& path);

// True when the file's contents (whatever its name says) open as audio and
// its first samples decode: a web page or an error reply saved under a
// song's name is not audio.
bool DecodesAsAudio(const std::string& path);

}  // namespace audio::lib
