#include "audio/lib/Probe.h"

#include "audio/lib/ByteSource.h"
#include "audio/lib/Decoder.h"

namespace audio::lib {

double ProbeLengthSeconds(const std::string& path)
{
    auto source = OpenFileSource(path, 0, 0);
    if (!source)
        return -1.0;
    auto decoder = Decoder::Open(std::move(source));
    if (!decoder || decoder->SampleRate() <= 0 || decoder->LengthFrames() < 0)
        return -1.0;
    return static_cast<double>(decoder->LengthFrames()) / decoder->SampleRate();
}

}  // namespace audio::lib
