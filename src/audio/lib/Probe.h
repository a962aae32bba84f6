// Length of an audio file without a stream handle: opens its own decoder,
// reads the length and closes it, so measuring never touches the streams
// of the player. Safe from any thread.
#pragma once

#include <string>

namespace audio::lib {

// Length in seconds, or a negative value when the file cannot be decoded.
double ProbeLengthSeconds(const std::string& path);

}  // namespace audio::lib
