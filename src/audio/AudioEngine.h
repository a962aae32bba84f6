// The player's audio engine: streams from files, memory or URLs, playback,
// levels, FFT data and effects, on our own audio library under audio/lib/.
//
// Handles are 32-bit ints, 0 means none. Positions and lengths are bytes of
// 16-bit frames at the stream's own rate and channel count (64-bit). Every
// method may be called from any thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/EffectRecords.h"
#include "media/TagFields.h"

// Level of both channels, each 0..32768.
struct LevelPair {
    int Right = 0;
    int Left = 0;
};

// Splits a level word (right channel in the high 16 bits, left in the low).
// The word -1 (channel not playing) gives no level at all.
LevelPair SplitLevelWord(int level);

struct SimpleTagRecord {
    std::string Identifier;
    std::string Title;
    std::string Artist;
    std::string Album;
    std::string Year;
    std::string Comment;
    std::string Genre;
};

// Called once when a channel reaches its end, on the mixing thread.
using EngineSyncProc = void (*)(uint32_t sync, uint32_t channel, uint32_t data, void* user);

class AudioEngine {
public:
    static constexpr int kEqBandCount = 36;

    AudioEngine() = default;
    ~AudioEngine() = default;
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Effect handles; EqFxHandles[b - 1] holds band b (1..36).
    std::array<int, kEqBandCount> EqFxHandles{};
    int ReverbFx = 0;
    std::atomic<int> OriginalFrequency{0};
    int EchoFx = 0;
    int ChorusFx = 0;
    int FlangerFx = 0;
    int DistortionFx = 0;
    int I3dl2ReverbFx = 0;
    std::atomic<int> OpenedStream{0};
    int BiquadFx = 0;
    int CompressorFx = 0;
    int GargleFx = 0;

    // Device and plug-ins. Codec add-ons cannot be loaded: FFmpeg already
    // decodes every format, so PluginLoad returns 0.
    bool Init(int device = -1, int freq = 44100, int flags = 0, int win = 0);
    bool Free();
    // Init unless a working output is open (a lost one is replaced); true
    // when the engine has an output to play through.
    bool EnsureOutput();
    // The output's device went away; the next EnsureOutput (or Init) opens
    // a new one.
    bool OutputLost();
    int GetOpenedStream() const { return OpenedStream.load(); }
    int PluginLoad(const std::string& file);
    int PluginGetInfo(int plugin);
    bool PluginFree(int plugin);

    // Opening and playing.
    int Open(const std::string& path = {}, const std::vector<uint8_t>& data = {}, const std::string& url = {},
             int64_t offset = 0);
    // mem false: file is a NUL-terminated path; mem true: file points to
    // length bytes, which are copied.
    int StreamCreateFile(bool mem, const void* file, int64_t offset = 0, int64_t length = 0, int flags = 0);
    int StreamCreateUrl(const std::string& url, int64_t offset = 0, int flags = 0, void* proc = nullptr,
                        void* user = nullptr);
    bool StreamFree(int h);
    int64_t StreamGetFilePosition(int h, int mode);
    int SetSync(int h, int type, int param, EngineSyncProc proc, void* user);
    bool RemoveSync(int h, int sync);
    bool Play(int h, bool restart = true);
    bool Pause(int h);
    bool StopAndFree(int h);
    bool FreeChannel(int h);
    int IsActive(int h);

    // Position and length.
    int64_t GetPosition(int h);
    bool SetPosition(int h, int64_t pos);
    int64_t GetLengthBytes(int h);
    double GetLengthSeconds(int h);
    double BytesToSeconds(int h, int64_t pos);
    int64_t SecondsToBytes(int h, double seconds);
    float GetBitrate(int h);

    // Volume, speed, levels and sample data.
    bool SetVolume(int h, int percent);
    float GetVolume(int h);
    bool SetPan(int h, int pan);
    float GetFrequency(int h);
    void StoreFrequency(int h);
    bool SetSpeed(int h, float factor);
    LevelPair GetLevelPair(int h);
    int GetLevel(int h);
    int GetSampleData(int h, float* buffer, int count);
    // 128 magnitudes of a 256-point FFT frame.
    int GetFft256(int h, float* buffer);
    // 256 magnitudes of a 512-point FFT frame (the spectrum display).
    int GetFft512(int h, float* buffer);
    float GetCpu();
    float GetMasterVolume();
    bool GetStreamId3v1(int h, SimpleTagRecord& record);
    SimpleTagRecord FormatStreamTags(int h);

    // Effects.
    bool FxReset(int handle);
    int SetReverb(int h, bool on);
    int SetEcho(int h, bool on);
    int SetChorus(int h, bool on);
    int SetFlanger(int h, bool on);
    int SetDistortion(int h, bool on);
    int SetI3dl2Reverb(int h, bool on);
    int SetCompressor(int h, bool on);
    int SetGargle(int h, bool on);
    int SetBiquad(int h, bool on);
    bool RemoveReverb(int h);
    bool RemoveEcho(int h);
    bool RemoveChorus(int h);
    bool RemoveFlanger(int h);
    bool RemoveDistortion(int h);
    bool RemoveI3dl2Reverb(int h);
    bool RemoveCompressor(int h);
    bool RemoveGargle(int h);
    bool RemoveBiquad(int h);
    void SetEqualizer(int h);
    void RemoveEqualizer(int h, int channel = 0);
    bool SetEqBandParams(int h, int band, const EqBandRecord& params);
    bool SetReverbParams(int h, const ReverbRecord& params);
    bool SetEchoParams(int h, const EchoRecord& params);
    bool SetChorusParams(int h, const ChorusRecord& params);
    bool SetFlangerParams(int h, const FlangerRecord& params);
    bool SetDistortionParams(int h, const DistortionRecord& params);
    bool SetI3dl2ReverbParams(int h, const I3dl2ReverbRecord& params);
    bool SetFxParamsA(int h, const I3dl2ReverbRecord& params);
    bool SetFxParamsB(int h, const I3dl2ReverbRecord& params);
    bool SetFxParamsC(int h, const I3dl2ReverbRecord& params);
    ReverbRecord GetReverbParams(int h);
    // Whether the equaliser, the reverb and the echo set through this engine
    // are on stream h now (a freed stream takes its effects with it).
    bool HasEqualizer(int h);
    bool HasReverb(int h);
    bool HasEcho(int h);

    // Add-ons of the original platform with no counterpart here: each returns
    // its failure result (false, 0, -1 or an empty text).
    bool WadspInit(int hwnd);
    int WadspLoad(const std::string& file, int x = 0, int y = 0, int width = 0, int height = 0);
    bool WadspStart(int plugin);
    bool WadspConfig(int plugin);
    bool WadspStop(int plugin);
    bool WadspFree(int plugin = 0);
    int WadspSetChannel(int plugin, int h);
    std::string WadspGetName(int plugin);
    bool SfxInit(int instance, int hwnd);
    int SfxPluginCreate(const std::string& file, int hwnd, int width, int height, int flags);
    bool SfxPluginRender(int plugin, int h, int hdc);
    bool SfxPluginStart(int plugin);
    bool Set3dListener(const void* pos, const void* vel, const void* front, const void* top);
    bool Get3dListener(void* pos, void* vel, void* front, void* top);
    bool Get3dAttributes(int h, int* mode, float* min, float* max, int* iangle, int* oangle, float* outvol);
    bool Get3dChannelPosition(int h, void* pos, void* orient, void* vel);
    bool Set3dChannelPosition(int h, const void* pos, const void* orient, const void* vel);
    bool Get3dFactors(float* distf, float* rollf, float* doppf);
    bool Set3dFactors(float distf, float rollf, float doppf);
    void Apply3d();
    bool RecordInit(int device);
    bool RecordFree();
    int RecordGetDevice();
    bool RecordSetDevice(int device);
    bool RecordGetDeviceInfo(int device, void* info);
    bool RecordGetInfo(void* info);
    int RecordGetInput(int input, float* volume);
    bool RecordSetInput(int input, int flags, float volume);
    std::string RecordGetInputName(int input);
    int RecordStart(int freq, int chans, int flags, void* proc, void* user);
    bool GetEaxParameters(int* env, float* vol, float* decay, float* damp);
    int MusicLoad(bool mem, const void* file, int64_t offset, int length, int flags, int freq);
    bool MusicFree(int h);

    // Loads the constant format tables the tag readers share.
    void LoadFormatTables() {}

    // Tag reading and writing by file type; the readers and writers live in
    // media/, these are the engine's entry points to them.
    bool ReadTagsByExtension(const std::string& path, media::TagFields& record);
    bool WriteTagsFirstGiven(const std::string& path, const media::TagFields* wma = nullptr,
                             const media::TagFields* ape = nullptr, const media::TagFields* id3v2 = nullptr,
                             const media::TagFields* flac = nullptr, const media::TagFields* ogg = nullptr);
    void WriteTagsAllGiven(const std::string& path, const media::TagFields* wma = nullptr,
                           const media::TagFields* ape = nullptr, const media::TagFields* id3v2 = nullptr,
                           const media::TagFields* flac = nullptr, const media::TagFields* ogg = nullptr);

private:
    int AddEffect(int h, bool on, uint32_t type, int& field);
    bool RemoveEffect(int h, int& field);
    bool HasEffect(int h, int fx);
    bool SetParams(int h, int fx, const void* params);
};
