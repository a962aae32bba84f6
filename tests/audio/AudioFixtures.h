// Audio files generated with the ffmpeg command-line tool into a temporary
// folder the first time a test asks for them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace audiotest {

// Path of the named fixture (see the table in AudioFixtures.cpp); generated
// on first use. Fails the calling test when ffmpeg cannot make it.
std::string Fixture(const std::string& name);

// A fresh file in the fixture folder with the given bytes.
std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFile(const std::string& path);

// A 32-bit float WAV file image of interleaved frames.
std::vector<uint8_t> FloatWav(const std::vector<float>& samples, int channels, int rate);

// ffmpeg's own full decode of path as interleaved floats at the file's rate
// and channel count.
std::vector<float> DecodeWithFfmpeg(const std::string& path, const std::string& filter = {});

// Number of open file descriptors and threads of this process.
int OpenFileCount();
int ThreadCount();

}  // namespace audiotest
