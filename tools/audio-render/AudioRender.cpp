// audio-render IN OUT.wav [--seconds S] [--seek S] [--volume PCT]
//   [--eq CENTRE:SEMITONES:GAIN_DB]... [--reverb INGAIN:MIX:TIME_MS:HFRATIO]
//   [--echo WETDRY:FEEDBACK:LEFT_MS:RIGHT_MS:PANDELAY]
//
// Plays IN through AudioEngine with the given volume and effects and writes
// what the output receives, as stereo 32-bit float samples at the stream's
// rate, to OUT.wav. Exit code 0 on success; otherwise one line on stderr.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "audio/AudioEngine.h"
#include "audio/lib/AudioLibrary.h"

namespace {

// A negative seconds means no limit: main turns it into INT64_MAX frames. Parse refuses negative
// values from the command line, so only this default of -1 gets there.
struct Options {
    std::string in;
    std::string out;
    double seconds = -1;
    double seek = 0;
    int volume = 100;
    // Bands stay in command-line order, and band b is given to the engine as band b+1. Parse
    // refuses more than AudioEngine::kEqBandCount of them.
    std::vector<EqBandRecord> bands;
    std::optional<ReverbRecord> reverb;
    std::optional<EchoRecord> echo;
};

constexpr char kUsage[] =
    "usage: audio-render IN OUT.wav [options]\n"
    "Plays IN through the audio engine and writes what the output receives to\n"
    "OUT.wav (stereo 32-bit float at the stream's rate).\n"
    "  --seconds S      stop after S seconds of output\n"
    "  --seek S         start S seconds into IN\n"
    "  --volume PCT     volume in percent (default 100)\n"
    "  --eq CENTRE:SEMITONES:GAIN_DB   an equaliser band (up to 36)\n"
    "  --reverb INGAIN:MIX:TIME_MS:HFRATIO\n"
    "  --echo WETDRY:FEEDBACK:LEFT_MS:RIGHT_MS:PANDELAY\n"
    "  --help           this text\n";

// Exits with status 1 after one line on stderr that starts with the tool's name. Parse, WavWriter
// and main call it instead of returning an error.
[[noreturn]] void Die(const std::string& message) {
    std::fprintf(stderr, "audio-render: %s\n", message.c_str());
    std::exit(1);
}

// Splits "a:b:c" into exactly count numbers.
std::vector<double> Numbers(const std::string& text, size_t count, const char* option) {
    std::vector<double> values;
    std::stringstream in(text);
    std::string part;
    // Any part that is empty, has trailing characters or is not finite ends the loop, and the size
    // and stream checks below decide the outcome. For example, "440:2:-6" for --eq yields {440, 2,
    // -6}. The last getline reaches the end of input, so in.good() is false and the three values
    // pass.
    while (std::getline(in, part, ':')) {
        char* end = nullptr;
        double v = std::strtod(part.c_str(), &end);
        if (part.empty() || *end != '\0' || !std::isfinite(v)) break;
        values.push_back(v);
    }
    if (values.size() != count || in.good()) Die(std::string("bad value for ") + option + ": " + text);
    return values;
}

// Options may come before, between or after the two paths. A repeated --seconds, --seek, --volume,
// --reverb or --echo keeps its last value, while each --eq adds another band.
Options Parse(int argc, char** argv) {
    Options o;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument as this option's value and moves i past it, so that argument is
        // never parsed as an option or a path. For example, in "--seek -5" the "-5" is read as the
        // value and then refused as negative.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Die("missing value for " + arg);
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (arg == "--seconds") {
            o.seconds = Numbers(value(), 1, "--seconds")[0];
            if (o.seconds < 0) Die("--seconds must not be negative");
        } else if (arg == "--seek") {
            o.seek = Numbers(value(), 1, "--seek")[0];
            if (o.seek < 0) Die("--seek must not be negative");
        } else if (arg == "--volume") {
            // Truncated toward zero, so 50.9 becomes 50. Whether the value is in range is left to
            // engine.SetVolume, whose result main checks.
            o.volume = static_cast<int>(Numbers(value(), 1, "--volume")[0]);
        } else if (arg == "--eq") {
            auto v = Numbers(value(), 3, "--eq");
            o.bands.push_back(
                EqBandRecord{static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])});
        } else if (arg == "--reverb") {
            auto v = Numbers(value(), 4, "--reverb");
            o.reverb = ReverbRecord{static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
                                    static_cast<float>(v[3])};
        } else if (arg == "--echo") {
            auto v = Numbers(value(), 5, "--echo");
            o.echo = EchoRecord{static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
                                static_cast<float>(v[3]), static_cast<int32_t>(v[4])};
        } else if (arg.size() > 1 && arg[0] == '-') {
            Die("unknown option " + arg);
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2) Die("usage: audio-render IN OUT.wav [options]");
    if (o.bands.size() > AudioEngine::kEqBandCount) Die("at most 36 --eq bands");
    o.in = positional[0];
    o.out = positional[1];
    return o;
}

// A stereo 32-bit float WAV file; the sizes are written when it is closed.
class WavWriter {
public:
    // The header is written at once with a data size of zero, so samples start after its 44 bytes.
    // Close seeks back and rewrites it with the real size.
    WavWriter(const std::string& path, int rate) : file_(std::fopen(path.c_str(), "wb")), rate_(rate) {
        if (file_ == nullptr) Die("cannot write " + path);
        WriteHeader();
    }
    void Write(const float* samples, size_t count) {
        if (std::fwrite(samples, sizeof(float), count, file_) != count) Die("write failed");
        // Counts bytes, not floats: 8192 floats add 32768.
        dataBytes_ += count * sizeof(float);
    }
    void Close() {
        if (std::fseek(file_, 0, SEEK_SET) != 0) Die("write failed");
        WriteHeader();
        if (std::fclose(file_) != 0) Die("write failed");
    }

private:
    void Put32(uint32_t v) {
        uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        std::fwrite(b, 1, 4, file_);
    }
    void Put16(uint16_t v) {
        uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        std::fwrite(b, 1, 2, file_);
    }
    void WriteHeader() {
        // Clamped so that 36 + data still fits in 32 bits. The 36 is "WAVE", the 24-byte fmt chunk
        // and the 8-byte data chunk header, all of which sit inside the RIFF size.
        uint32_t data = static_cast<uint32_t>(std::min<uint64_t>(dataBytes_, 0xFFFFFFFFu - 36));
        std::fwrite("RIFF", 1, 4, file_);
        Put32(36 + data);
        std::fwrite("WAVEfmt ", 1, 8, file_);
        Put32(16);
        Put16(3);  // IEEE float
        Put16(2);
        Put32(static_cast<uint32_t>(rate_));
        // Byte rate, then block align: 2 channels of 4 bytes make 8 bytes per frame, so 48000 Hz
        // gives 384000 bytes per second.
        Put32(static_cast<uint32_t>(rate_) * 8);
        Put16(8);
        Put16(32);
        std::fwrite("data", 1, 4, file_);
        Put32(data);
    }

    FILE* file_;
    int rate_;
    uint64_t dataBytes_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    Options o = Parse(argc, argv);
    namespace lib = audio::lib;
    AudioEngine engine;
    int h = engine.Open(o.in);
    if (h == 0) Die("cannot open " + o.in + " as audio");
    // The output is opened at the stream's own rate. The frame counting in the loop below depends
    // on that.
    int rate = static_cast<int>(engine.GetFrequency(h));
    // Chosen before engine.Init, which opens the output. The loop then feeds the output by calling
    // lib::PullOutput itself.
    lib::SetDefaultOutput(lib::OutputKind::kPull);
    if (!engine.Init(-1, rate)) Die("cannot start the output at " + std::to_string(rate) + " Hz");
    // Seek, volume and effects are all set before Play, so the first pulled block already has
    // them.
    if (o.seek > 0 && !engine.SetPosition(h, engine.SecondsToBytes(h, o.seek))) Die("cannot seek there");
    if (!engine.SetVolume(h, o.volume)) Die("volume refused");
    if (!o.bands.empty()) {
        engine.SetEqualizer(h);
        for (size_t b = 0; b < o.bands.size(); ++b)
            if (!engine.SetEqBandParams(h, static_cast<int>(b) + 1, o.bands[b]))
                Die("equaliser band " + std::to_string(b + 1) + " refused");
    }
    if (o.reverb) {
        if (engine.SetReverb(h, true) == 0 || !engine.SetReverbParams(h, *o.reverb)) Die("reverb refused");
    }
    if (o.echo) {
        if (engine.SetEcho(h, true) == 0 || !engine.SetEchoParams(h, *o.echo)) Die("echo refused");
    }
    if (!engine.Play(h, false)) Die("cannot play");

    WavWriter out(o.out, rate);
    // left counts frames. For example, --seconds 2.5 at 44100 Hz gives llround(110250) = 110250
    // frames. Without --seconds it is INT64_MAX, so only the end of the stream stops the loop.
    int64_t left = o.seconds >= 0 ? static_cast<int64_t>(std::llround(o.seconds * rate)) : INT64_MAX;
    // Room for 4096 interleaved stereo frames, which is the most one pull asks for.
    std::vector<float> block(4096 * 2);
    // Stream bytes per frame, taken from one second's byte count. If SecondsToBytes gives 176400
    // at 44100 Hz, that is 4 bytes per frame.
    int64_t bytesPerFrame = engine.SecondsToBytes(h, 1.0) / rate;
    while (left > 0 && engine.IsActive(h) == lib::kPlaying) {
        int frames = static_cast<int>(std::min<int64_t>(left, 4096));
        int64_t before = engine.GetPosition(h);
        lib::PullOutput(block.data(), frames);
        // The output runs at the stream's rate, so the frames the stream
        // advanced are the frames it played: the last block stops at the end.
        int64_t played = std::min<int64_t>(frames, (engine.GetPosition(h) - before) / bytesPerFrame);
        // For example, a last pull of 4096 frames in which the position moved by 1000 frames
        // writes 2000 floats. left still drops by the full 4096.
        out.Write(block.data(), static_cast<size_t>(played) * 2);
        left -= frames;
    }
    // Must run before the program ends, because only Close puts the real sizes into the header.
    out.Close();
    engine.FreeChannel(h);
    engine.Free();
    return 0;
}
