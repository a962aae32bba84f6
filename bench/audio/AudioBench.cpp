// Timings of the audio library on ten-minute files made with the ffmpeg
// tool: decode-only throughput beside `ffmpeg -f null`, stream open, seek,
// one 512-point FFT, and the CPU share of playback to the null output.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <iterator>
#include <vector>

#include "audio/AudioEngine.h"
#include "audio/lib/AudioLibrary.h"

namespace {

namespace lib = audio::lib;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::string Make(const std::string& folder, const std::string& name, const std::string& codec) {
    std::string path = folder + "/" + name;
    std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i 'sine=f=440:d=600,aeval=val(0)*0.8+0.1*random(0)' "
                          "-ac 2 -ar 44100 " + codec + " '" + path + "'";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", command.c_str());
        std::exit(1);
    }
    return path;
}

double DecodeSeconds(const std::string& path) {
    auto start = Clock::now();
    lib::Handle h = lib::StreamCreateFile(path, 0, 0, lib::kStreamDecode);
    std::vector<float> buffer(16384);
    while (lib::ChannelGetData(h, buffer.data(), lib::kDataFloat | (16384 * 4)) > 0) {
    }
    lib::StreamFree(h);
    return Since(start);
}

double FfmpegSeconds(const std::string& path) {
    auto start = Clock::now();
    std::string command = "ffmpeg -nostdin -v error -threads 1 -i '" + path + "' -f null - ";
    if (std::system(command.c_str()) != 0) return -1;
    return Since(start);
}

template <typename F>
double MedianMicros(int runs, F&& f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        f();
        times.push_back(Since(start) * 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double PlaybackCpuPercent(AudioEngine& engine, const std::string& path, bool effects, double seconds) {
    int h = engine.Open(path);
    if (effects) {
        engine.SetEqualizer(h);
        for (int b = 1; b <= 10; ++b)
            engine.SetEqBandParams(h, b, EqBandRecord{static_cast<float>(31.25 * (1 << (b - 1))), 12, 3});
        engine.SetReverb(h, true);
        engine.SetReverbParams(h, ReverbRecord{0, -6, 1500, 0.5f});
        engine.SetEcho(h, true);
        engine.SetEchoParams(h, EchoRecord{30, 40, 250, 300, 0});
    }
    engine.Play(h);
    double cpu = CpuSeconds();
    auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    double percent = (CpuSeconds() - cpu) / Since(start) * 100;
    engine.FreeChannel(h);
    return percent;
}

}  // namespace

int main() {
    std::string folder = std::filesystem::temp_directory_path() / ("zarvo-audio-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::printf("making ten-minute files in %s ...\n", folder.c_str());
    struct File {
        const char* label;
        std::string path;
    } files[] = {
        {"MP3 ", Make(folder, "long.mp3", "-c:a libmp3lame -b:a 192k")},
        {"FLAC", Make(folder, "long.flac", "-c:a flac")},
        {"Ogg ", Make(folder, "long.ogg", "-c:a libvorbis -q:a 5")},
    };

    std::printf("\ndecode only (10 min of audio)      ours      ffmpeg    ratio (goal <= 1.20)\n");
    for (const auto& f : files) {
        DecodeSeconds(f.path);  // warm the page cache
        double ours = DecodeSeconds(f.path);
        double theirs = FfmpegSeconds(f.path);
        std::printf("  %s                           %6.3f s  %6.3f s  %5.2f\n", f.label, ours, theirs, ours / theirs);
    }

    // A VBR MP3 without an info frame: its length comes from walking the
    // frames, and its seeks from the frame index.
    File vbr{"VBR ", Make(folder, "long-vbr-noxing.mp3", "-c:a libmp3lame -q:a 2 -write_xing 0")};
    std::vector<File> timed(std::begin(files), std::end(files));
    timed.push_back(vbr);

    std::printf("\nwarm timings (median)                          goal\n");
    for (const auto& f : timed) {
        double open = MedianMicros(21, [&] { lib::StreamFree(lib::StreamCreateFile(f.path, 0, 0, 0)); });
        lib::Handle h = lib::StreamCreateFile(f.path, 0, 0, lib::kStreamDecode);
        int64_t length = lib::ChannelGetLength(h);
        unsigned seed = 1;
        double seek = MedianMicros(21, [&] {
            seed = seed * 1103515245 + 12345;
            lib::ChannelSetPosition(h, static_cast<int64_t>((seed >> 8) % static_cast<unsigned>(length / 4)) * 4);
        });
        lib::StreamFree(h);
        std::printf("  %s open  %8.0f us                        <= 10000 us\n", f.label, open);
        std::printf("  %s seek  %8.0f us                        <= 10000 us\n", f.label, seek);
    }

    lib::SetDefaultOutput(lib::OutputKind::kPull);
    AudioEngine engine;
    engine.Init();
    int h = engine.Open(files[1].path);
    engine.Play(h);
    std::vector<float> mix(8192 * 2);
    lib::PullOutput(mix.data(), 8192);
    std::vector<float> bins(256);
    double fft = MedianMicros(1001, [&] { engine.GetFft512(h, bins.data()); });
    std::printf("  one 512-point FFT request %6.2f us            <= 50 us\n", fft);
    engine.FreeChannel(h);
    engine.Free();

    lib::SetDefaultOutput(lib::OutputKind::kNull);
    engine.Init();
    double plain = PlaybackCpuPercent(engine, files[0].path, false, 5.0);
    double heavy = PlaybackCpuPercent(engine, files[0].path, true, 5.0);
    engine.Free();
    std::printf("\nCPU of one core, MP3 to the null output\n");
    std::printf("  plain                          %5.2f %%       <= 2 %%\n", plain);
    std::printf("  10 EQ bands, reverb and echo   %5.2f %%       <= 5 %%\n", heavy);

    std::filesystem::remove_all(folder);
    return 0;
}
