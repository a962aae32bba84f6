#include "audio/lib/Probe.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "audio/lib/ByteSource.h"
#include "audio/lib/Decoder.h"
#include "audio/lib/Mp3Frames.h"
#include "audio/lib/Mp3InfoFrame.h"

namespace audio::lib {
namespace {

std::string LowerExtension(const std::string& path) {
    size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.') return {};
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

struct Format {
    const char* demuxer;  // FFmpeg's name
    bool exactHeader;     // the container stores the exact length
};

std::optional<Format> FormatOfExtension(const std::string& extension) {
    static const std::pair<const char*, Format> kFormats[] = {
        {"mp3", {"mp3", false}}, {"mp2", {"mp3", false}}, {"m4a", {"mov", true}},    {"m4b", {"mov", true}},
        {"mp4", {"mov", true}},  {"wav", {"wav", true}},  {"flac", {"flac", false}}, {"fla", {"flac", false}},
        {"ogg", {"ogg", false}}, {"oga", {"ogg", false}}, {"opus", {"ogg", false}},  {"wma", {"asf", false}},
        {"ape", {"ape", false}}, {"aac", {"aac", false}},
    };
    for (const auto& [name, format] : kFormats)
        if (extension == name) return format;
    return std::nullopt;
}

double Seconds(int64_t frames, int rate) { return static_cast<double>(frames) / rate; }

// The decoder's own MP3 length: the frame count of an info frame right
// after the ID3v2 tag, else the frames counted by their headers.
std::optional<double> Mp3Seconds(ByteSource& source) {
    auto info = ReadMp3InfoFrame(source);
    if (info && info->sampleRate > 0) return Seconds(info->DecodedSamples(), info->sampleRate);
    auto frames = WalkMp3Frames(source);
    if (frames && frames->sampleRate > 0) return Seconds(frames->Samples(), frames->sampleRate);
    return std::nullopt;
}

// The length a decoder opened on `source` (from its start) reports.
double DecoderSeconds(std::unique_ptr<ByteSource> source, const char* formatName) {
    if (!source || !source->SeekTo(0)) return -1.0;
    auto decoder = Decoder::Open(std::move(source), formatName);
    if (!decoder || decoder->SampleRate() <= 0 || decoder->LengthFrames() < 0) return -1.0;
    return Seconds(decoder->LengthFrames(), decoder->SampleRate());
}

}  // namespace

double ProbeLengthSeconds(const std::string& path) {
    auto source = OpenFileSource(path, 0, 0);
    if (!source) return -1.0;
    std::optional<Format> format = FormatOfExtension(LowerExtension(path));
    if (format) {
        std::optional<double> seconds;
        if (std::string(format->demuxer) == "mp3") {
            seconds = Mp3Seconds(*source);
        } else if (format->exactHeader) {
            if (auto length = ReadHeaderLength(*source, format->demuxer))
                seconds = Seconds(length->frames, length->rate);
        }
        if (seconds) return *seconds;
        double decoded = DecoderSeconds(std::move(source), format->demuxer);
        if (decoded >= 0) return decoded;
        source = OpenFileSource(path, 0, 0);  // the decoder above took the first
    }
    // Unknown extensions and files that are not what theirs says.
    return DecoderSeconds(std::move(source), nullptr);
}

bool DecodesAsAudio(const std::string& path) {
    auto decoder = Decoder::Open(OpenFileSource(path, 0, 0));
    if (!decoder || decoder->SampleRate() <= 0 || decoder->Channels() <= 0) return false;
    // A read goes on through packets until it has samples or the stream ends.
    std::vector<float> samples(static_cast<size_t>(1024) * static_cast<size_t>(decoder->Channels()));
    return decoder->Read(samples.data(), 1024) > 0;
}

}  // namespace audio::lib
