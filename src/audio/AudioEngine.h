// The player's audio engine: streams from files, memory or URLs, playback,
// levels, FFT data and effects, on our own audio library under audio/lib/.
#pragma once

class AudioEngine {
public:
    AudioEngine() = default;
    ~AudioEngine() = default;
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Loads the constant format tables the tag readers share.
    void LoadFormatTables() {}
};
