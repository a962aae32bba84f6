/*
 * Builds the audio tests' input files on demand by running ffmpeg with a fixed recipe per file
 * name, into a temporary folder made once per process and removed at exit. Fixture serialises
 * requests with a mutex and caches each path, so a file is generated at most once per run. The
 * remaining helpers write and read raw files in that folder, build float WAV bytes, decode a
 * reference through an ffmpeg pipe, and count the process's open descriptors and threads from
 * /proc.
 */
#include "AudioFixtures.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

namespace audiotest {
namespace {

// Fixture looks a recipe up by its exact name; args are spliced unquoted into the ffmpeg command,
// before the quoted output path.
struct Recipe {
    const char* name;
    const char* args;  // between the input options and the output file
};

// Three seconds unless a name says otherwise.
const Recipe kRecipes[] = {
    {"sine.wav", "-f lavfi -i sine=f=1000:d=3:sample_rate=44100 -ac 2 -c:a pcm_s16le"},
    {"noise.wav", "-f lavfi -i anoisesrc=d=2:c=white:a=0.5:r=44100 -ac 2 -c:a pcm_s16le"},
    {"sine.flac", "-f lavfi -i sine=f=440:d=3:sample_rate=44100 -ac 2 -c:a flac"},
    {"sine.ogg", "-f lavfi -i sine=f=440:d=3:sample_rate=44100 -ac 2 -c:a libvorbis -q:a 4"},
    {"cbr.mp3", "-f lavfi -i sine=f=440:d=3:sample_rate=44100 -ac 2 -c:a libmp3lame -b:a 128k"},
    {"vbr.mp3", "-f lavfi -i sine=f=440:d=3:sample_rate=44100 -ac 2 -c:a libmp3lame -q:a 4"},
    {"vbr-noxing.mp3", "-f lavfi -i sine=f=440:d=3:sample_rate=44100 -ac 2 -c:a libmp3lame -q:a 4 -write_xing 0"},
    {"cbr-noxing.mp3", "-f lavfi -i sine=f=440:d=3:sample_rate=44100 -ac 2 -c:a libmp3lame -b:a 128k -write_xing 0"},
    {"sine.m4a", "-f lavfi -i sine=f=440:d=3:sample_rate=44100 -ac 2 -c:a aac -b:a 128k"},
    {"sine.wma", "-f lavfi -i sine=f=440:d=3:sample_rate=44100 -ac 2 -c:a wmav2 -b:a 128k"},
    {"mono22k.wav", "-f lavfi -i sine=f=440:d=3:sample_rate=22050 -ac 1 -c:a pcm_s16le"},
    {"surround48k.flac",
     "-f lavfi -i sine=f=440:d=3:sample_rate=48000 -af pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0 -c:a flac"},
    // A sine on FFT bin 16 of 512 points (bin 8 of 256) at half scale (the
    // mono-to-stereo step of -ac 2 lowers it by 3 dB).
    {"bin16.wav", "-f lavfi -i sine=f=1378.125:d=2:sample_rate=44100 -af volume=5.656854 -ac 2 -c:a pcm_f32le"},
    {"long.mp3", "-f lavfi -i sine=f=440:d=30:sample_rate=44100 -ac 2 -c:a libmp3lame -b:a 128k"},
};

// Made on first use and removed at exit.
const std::string& Folder() {
    // The path string is heap-allocated and never deleted, so the atexit handler can still read it
    // during exit. If mkdtemp fails, a fixed fallback name is used, and nothing here creates that
    // folder.
    static const std::string* folder = [] {
        char pattern[] = "/tmp/zarvo-audio-XXXXXX";
        const char* made = mkdtemp(pattern);
        auto* path = new std::string(made != nullptr ? made : "/tmp/zarvo-audio-fallback");
        std::atexit([] {
            std::error_code ec;
            // The error_code overload keeps a failed removal from throwing during exit.
            std::filesystem::remove_all(*folder, ec);
        });
        return path;
    }();
    return *folder;
}

}  // namespace

std::string Fixture(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, std::string> made;
    std::lock_guard lock(mutex);
    // A repeated name returns the recorded path without running ffmpeg, since the path is stored
    // whatever the command's exit status was.
    if (auto it = made.find(name); it != made.end()) return it->second;
    for (const Recipe& r : kRecipes) {
        if (name != r.name) continue;
        std::string path = Folder() + "/" + name;
        // -y overwrites a file left from an earlier run, and -nostdin keeps ffmpeg from reading
        // the test's input.
        std::string command = std::string("ffmpeg -nostdin -v error -y ") + r.args + " '" + path + "'";
        // The pan filter's "|" must not reach the shell.
        std::string quoted;
        // Quoting each bar on its own makes it a literal piece of the same shell word:
        // "pan=5.1|c0=c0" becomes "pan=5.1'|'c0=c0".
        for (char c : command) {
            if (c == '|')
                quoted += "'|'";
            else
                quoted += c;
        }
        EXPECT_EQ(std::system(quoted.c_str()), 0) << quoted;
        made[name] = path;
        return path;
    }
    // An unknown name fails the current test and yields an empty path.
    ADD_FAILURE() << "no fixture " << name;
    return {};
}

std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = Folder() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Builds a 44-byte WAVE_FORMAT_IEEE_FLOAT header followed by the samples, in the host's byte
// order, with every header field written little-endian. For example, 1000 stereo samples at 44100
// give 4000 data bytes, a RIFF size of 4036 and a byte rate of 352800.
std::vector<uint8_t> FloatWav(const std::vector<float>& samples, int channels, int rate) {
    std::vector<uint8_t> out;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
    };
    uint32_t data = static_cast<uint32_t>(samples.size() * 4);
    tag("RIFF");
    // The RIFF size counts all that follows it: 4 bytes for "WAVE", 24 for the fmt chunk and 8 for
    // the data chunk's header, plus the data.
    put32(36 + data);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(3);  // IEEE float
    put16(static_cast<uint16_t>(channels));
    put32(static_cast<uint32_t>(rate));
    put32(static_cast<uint32_t>(rate * channels * 4));
    put16(static_cast<uint16_t>(channels * 4));
    put16(32);
    tag("data");
    put32(data);
    const auto* bytes = reinterpret_cast<const uint8_t*>(samples.data());
    out.insert(out.end(), bytes, bytes + data);
    return out;
}

// Decodes to interleaved 32-bit floats on stdout; a non-empty filter is passed as -af before the
// output options.
std::vector<float> DecodeWithFfmpeg(const std::string& path, const std::string& filter) {
    std::string command = "ffmpeg -nostdin -v error -i '" + path + "' " +
                          (filter.empty() ? std::string() : "-af '" + filter + "' ") + "-f f32le -";
    std::vector<float> samples;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return samples;
    }
    float buffer[4096];
    size_t got;
    while ((got = fread(buffer, sizeof(float), 4096, pipe)) > 0) samples.insert(samples.end(), buffer, buffer + got);
    // The reference is what every caller compares with: without it the
    // comparison would pass on nothing.
    if (pclose(pipe) != 0 || samples.empty()) ADD_FAILURE() << "ffmpeg gave no reference: " << command;
    return samples;
}

// Names starting with a dot are skipped, which drops "." and "..". Returns 0 when the folder
// cannot be opened.
static int CountEntries(const char* folder) {
    int count = 0;
    if (DIR* dir = opendir(folder)) {
        while (dirent* e = readdir(dir))
            if (e->d_name[0] != '.') ++count;
        closedir(dir);
    }
    return count;
}

// The listing includes the descriptor that opendir holds while it runs.
int OpenFileCount() { return CountEntries("/proc/self/fd"); }
int ThreadCount() { return CountEntries("/proc/self/task"); }

}  // namespace audiotest
