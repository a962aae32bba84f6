// Timings of the audio library on ten-minute files made with the ffmpeg
// tool: decoding to nothing as whole processes (audio-render beside
// `ffmpeg -f null`, paired runs), stream open, seek, one 512-point FFT, and
// the CPU share of playback to the null output beside ffplay playing the
// same file.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioEngine.h"
#include "audio/lib/AudioLibrary.h"

extern char** environ;

#ifndef AUDIO_RENDER
#define AUDIO_RENDER "audio-render"  // from PATH when the tool is not built here
#endif

namespace {

namespace lib = audio::lib;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double CpuSeconds(const rusage& usage) {
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double OwnCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return CpuSeconds(usage);
}

struct ProcessTimes {
    double wall = -1;  // seconds from start to exit; -1 when it failed
    double cpu = -1;   // user + system of the finished child
};

// Runs a program (no shell) with its output thrown away and times the whole
// process, start-up included.
ProcessTimes RunTimed(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    auto start = Clock::now();
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return {};
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return {};
    ProcessTimes times{Since(start), CpuSeconds(usage)};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return times;
}

std::string Make(const std::string& folder, const std::string& name, const std::vector<std::string>& codec) {
    std::string path = folder + "/" + name;
    std::vector<std::string> command = {"ffmpeg", "-nostdin", "-v",
                                        "error",  "-y",       "-f",
                                        "lavfi",  "-i",       "sine=f=440:d=600,aeval=val(0)*0.8+0.1*random(0)",
                                        "-ac",    "2",        "-ar",
                                        "44100"};
    command.insert(command.end(), codec.begin(), codec.end());
    command.push_back(path);
    if (RunTimed(command).wall < 0) {
        std::fprintf(stderr, "ffmpeg could not make %s\n", path.c_str());
        std::exit(1);
    }
    return path;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

template <typename F>
double MedianMicros(int runs, F&& f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        f();
        times.push_back(Since(start) * 1e6);
    }
    return Median(times);
}

// Ours and ffmpeg decoding the whole file to nothing, in turns; the ratio is
// taken pair by pair so that a drift of the machine's speed cancels.
void DecodeBeside(const char* label, const std::string& path, int pairs) {
    std::vector<std::string> ours = {AUDIO_RENDER, path, "/dev/null"};
    std::vector<std::string> theirs = {"ffmpeg", "-nostdin", "-v", "error", "-threads", "1",
                                       "-i",     path,       "-f", "null",  "-"};
    RunTimed(ours);  // warm the page cache and the loader
    RunTimed(theirs);
    std::vector<double> oursWall, theirsWall, oursCpu, theirsCpu, ratio;
    for (int i = 0; i < pairs; ++i) {
        ProcessTimes a = RunTimed(ours);
        ProcessTimes b = RunTimed(theirs);
        if (a.wall < 0 || b.wall < 0) {
            std::printf("  %s  a run failed\n", label);
            return;
        }
        oursWall.push_back(a.wall);
        theirsWall.push_back(b.wall);
        oursCpu.push_back(a.cpu);
        theirsCpu.push_back(b.cpu);
        ratio.push_back(a.wall / b.wall);
    }
    std::printf("  %s  %7.3f s  %7.3f s   %7.3f s  %7.3f s   %5.2f\n", label, Median(oursWall), Median(oursCpu),
                Median(theirsWall), Median(theirsCpu), Median(ratio));
}

// CPU share of one core while the engine plays path to the null output for
// the given seconds, with the spectrum asking for an FFT frame every 30 ms
// as the main window does, and optionally 10 equaliser bands, reverb and
// echo.
double PlaybackCpuPercent(AudioEngine& engine, const std::string& path, bool effects, double seconds) {
    int h = path.empty() ? 0 : engine.Open(path);  // none: the spectrum asks, nothing plays
    if (effects) {
        engine.SetEqualizer(h);
        const float centres[10] = {100, 175, 300, 500, 900, 1600, 2800, 5000, 9000, 14000};
        for (int b = 1; b <= 10; ++b) engine.SetEqBandParams(h, b, EqBandRecord{centres[b - 1], 12, 3});
        engine.SetReverb(h, true);
        engine.SetReverbParams(h, ReverbRecord{0, -6, 1500, 0.5f});
        engine.SetEcho(h, true);
        engine.SetEchoParams(h, EchoRecord{30, 40, 250, 300, 0});
    }
    engine.Play(h);
    double cpu = OwnCpuSeconds();
    auto start = Clock::now();
    std::vector<float> bins(256);
    while (Since(start) < seconds) {
        engine.GetFft512(h, bins.data());
        engine.GetLevel(h);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    double percent = (OwnCpuSeconds() - cpu) / Since(start) * 100;
    engine.FreeChannel(h);
    return percent;
}

// ffplay without a window playing the same seconds (SDL's dummy driver
// where no sound device exists), as a whole process.
double FfplayCpuPercent(const std::string& path, double seconds) {
    if (std::getenv("SDL_AUDIODRIVER") == nullptr) setenv("SDL_AUDIODRIVER", "dummy", 1);
    ProcessTimes t =
        RunTimed({"ffplay", "-nodisp", "-autoexit", "-loglevel", "error", "-t", std::to_string(seconds), path});
    return t.wall < 0 ? -1 : t.cpu / t.wall * 100;
}

}  // namespace

int main(int argc, char** argv) {
    // Parts to run: decode, warm, cpu (all when none is named).
    auto wanted = [&](const char* part) {
        if (argc < 2) return true;
        for (int i = 1; i < argc; ++i)
            if (std::string(argv[i]) == part) return true;
        return false;
    };
    std::string folder = std::filesystem::temp_directory_path() / ("zarvo-audio-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::printf("making ten-minute files in %s ...\n", folder.c_str());
    struct File {
        const char* label;
        std::string path;
    } files[] = {
        {"MP3 ", Make(folder, "long.mp3", {"-c:a", "libmp3lame", "-b:a", "192k"})},
        {"FLAC", Make(folder, "long.flac", {"-c:a", "flac"})},
        {"Ogg ", Make(folder, "long.ogg", {"-c:a", "libvorbis", "-q:a", "5"})},
        {"WMA ", Make(folder, "long.wma", {"-c:a", "wmav2", "-b:a", "192k"})},
        {"M4A ", Make(folder, "long.m4a", {"-c:a", "aac", "-b:a", "192k"})},
    };

    AudioEngine engine;
    if (wanted("decode")) {
        std::printf("\ndecode to nothing, whole processes, median of 5 pairs (goal: ratio <= 1.00)\n");
        std::printf("        audio-render wall, cpu   ffmpeg -threads 1 wall, cpu   ratio of walls\n");
        for (const auto& f : files) DecodeBeside(f.label, f.path, 5);
    }

    if (wanted("warm")) {
        // A VBR MP3 without an info frame: its length comes from walking the
        // frames, and its seeks from the frame index.
        File vbr{"VBR ", Make(folder, "long-vbr-noxing.mp3", {"-c:a", "libmp3lame", "-q:a", "2", "-write_xing", "0"})};
        std::vector<File> timed(std::begin(files), std::begin(files) + 3);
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
    }

    if (wanted("cpu")) {
        // Three turns of each, the median taken: on a shared machine one
        // run alone may be far off.
        constexpr double kSeconds = 10.0;
        constexpr int kTurns = 3;
        lib::SetDefaultOutput(lib::OutputKind::kNull);
        engine.Init();
        std::vector<double> idleRuns, plainRuns, heavyRuns, ffplayRuns;
        for (int turn = 0; turn < kTurns; ++turn) {
            idleRuns.push_back(PlaybackCpuPercent(engine, {}, false, kSeconds));
            plainRuns.push_back(PlaybackCpuPercent(engine, files[0].path, false, kSeconds));
            heavyRuns.push_back(PlaybackCpuPercent(engine, files[0].path, true, kSeconds));
            ffplayRuns.push_back(FfplayCpuPercent(files[0].path, kSeconds));
        }
        engine.Free();
        double idle = Median(idleRuns), plain = Median(plainRuns), heavy = Median(heavyRuns);
        double ffplay = Median(ffplayRuns);
        std::printf("\nCPU of one core, MP3 playing %.0f s to the null output, spectrum on, median of %d  goal\n",
                    kSeconds, kTurns);
        std::printf("  nothing playing (the floor)    %5.2f %%\n", idle);
        std::printf("  plain                          %5.2f %%                              <= 1.5 %%\n", plain);
        std::printf("  10 EQ bands, reverb and echo   %5.2f %%                              <= 3 %%\n", heavy);
        if (ffplay >= 0)
            std::printf("  ffplay -nodisp, same file      %5.2f %% (whole process)\n", ffplay);
        else
            std::printf("  ffplay -nodisp could not run\n");
    }

    std::filesystem::remove_all(folder);
    return 0;
}
