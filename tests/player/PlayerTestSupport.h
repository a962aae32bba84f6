// Helpers of the player tests: a fresh program folder per test and small
// audio files made with ffmpeg.
#pragma once

#include <string>
#include <string_view>

namespace player::test {

// A fresh temporary folder set as ZARVO_HOME for the life of the object,
// removed with everything in it afterwards.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    std::string path_;
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, std::string_view bytes);

// Writes a sine tone of `seconds` into `path` (format by its extension),
// with artist and title tags when they are not empty. False when ffmpeg fails.
bool MakeSong(const std::string& path, double seconds, std::string_view artist = {}, std::string_view title = {});

}  // namespace player::test
