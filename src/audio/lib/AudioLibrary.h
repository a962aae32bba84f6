// Our audio library: streams decoded by FFmpeg, played through SDL2 (or a
// paced null output, or an output that the caller pulls by hand), with
// levels, sample and FFT data and effects per channel.
//
// Handles are 32-bit, 0 means none, and a handle is never given out twice in
// a process. Positions and lengths are in bytes of 16-bit frames at the
// stream's own rate and channel count. Every call is safe from any thread;
// a failing call sets the calling thread's LastError().
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace audio::lib {

using Handle = uint32_t;

enum class Error {
    kOk = 0,
    kInit,          // the output is not initialised
    kAlready,       // already initialised, paused or playing
    kNoDevice,      // no output device could be opened
    kHandle,        // unknown or freed handle
    kFileOpen,      // the file, memory block or URL could not be read
    kFormat,        // the bytes are not decodable audio
    kTimeout,       // a URL did not answer in time
    kPosition,      // position outside the stream
    kIllegalParam,  // a parameter outside its range
    kNotPlaying,    // the channel is not playing
    kDecode,        // a decoding channel cannot be played
    kIllegalType,   // unknown effect or attribute type
    kNotAvailable,  // the operation has no counterpart here
};

// Output devices: kDefaultDevice opens the system's sound (or the output
// chosen by SetDefaultOutput / ZARVO_AUDIO_OUTPUT), kNoSoundDevice the paced
// null output.
constexpr int kDefaultDevice = -1;
constexpr int kNoSoundDevice = 0;

enum class OutputKind { kSdl, kNull, kPull };

// Channel states.
constexpr int kStopped = 0;
constexpr int kPlaying = 1;
constexpr int kStalled = 2;
constexpr int kPaused = 3;

// Stream flag: a decoding channel, never played, read with ChannelGetData.
constexpr uint32_t kStreamDecode = 0x200000;

// ChannelGetData length flags.
constexpr uint32_t kDataFloat = 0x40000000;
constexpr uint32_t kDataFft256 = 0x80000000;
constexpr uint32_t kDataFft512 = 0x80000001;
constexpr uint32_t kDataFft1024 = 0x80000002;
constexpr uint32_t kDataFft2048 = 0x80000003;

// Channel attributes.
constexpr uint32_t kAttribFreq = 1;
constexpr uint32_t kAttribVol = 2;
constexpr uint32_t kAttribPan = 3;

// StreamGetFilePosition modes.
constexpr uint32_t kFilePosCurrent = 0;
constexpr uint32_t kFilePosDownload = 1;
constexpr uint32_t kFilePosEnd = 2;
constexpr uint32_t kFilePosStart = 3;
constexpr uint32_t kFilePosConnected = 4;
constexpr uint32_t kFilePosBuffer = 5;

// Sync type: called once when a channel reaches its end, on the output's
// mixing thread with no lock held; the procedure must not call Free (which
// waits for that thread).
constexpr uint32_t kSyncEnd = 2;
using SyncProc = void (*)(Handle sync, Handle channel, uint32_t data, void* user);

// Effect types.
constexpr uint32_t kFxChorus = 0;
constexpr uint32_t kFxCompressor = 1;
constexpr uint32_t kFxDistortion = 2;
constexpr uint32_t kFxEcho = 3;
constexpr uint32_t kFxFlanger = 4;
constexpr uint32_t kFxGargle = 5;
constexpr uint32_t kFxI3dl2Reverb = 6;
constexpr uint32_t kFxParamEq = 7;
constexpr uint32_t kFxReverb = 8;
constexpr uint32_t kFxBiquad = 0x10013;

Error LastError();

// Output.
bool Init(int device, int rate);
bool Free();
bool IsInitialised();
// True when the open output's device went away (the sound server ended or
// restarted, the device was unplugged): channels play on unheard until Init,
// which then opens a new output for them.
bool OutputLost();
// False while the output has closed its device because nothing played for
// a while (the SDL output, after SetSdlIdleClose's time, 10 s by default);
// the next channel that plays opens it again.
bool OutputDeviceOpen();
void SetSdlIdleClose(std::chrono::milliseconds after);
// The output that kDefaultDevice opens from now on (tests and tools choose
// the pull output). Without a call, ZARVO_AUDIO_OUTPUT (sdl, null, pull)
// decides, else SDL.
void SetDefaultOutput(OutputKind kind);
// With the pull output: mixes the next frames of the output (interleaved
// stereo floats at the output rate) into out; returns frames written, 0 when
// the pull output is not the current one.
int PullOutput(float* out, int frames);
// Faults of the pull output, for tests: the open one counts as lost, as a
// device that went away; while refused, opening it fails as with no device.
void LosePullOutput();
void RefusePullOutput(bool refuse);
// Share of one core that the mixing took over the last second, percent.
float GetCpu();
// Master volume 0..1, -1 when not initialised.
float GetMasterVolume();

// Streams.
Handle StreamCreateFile(const std::string& path, int64_t offset, int64_t length, uint32_t flags);
Handle StreamCreateMemory(const void* data, int64_t size, int64_t offset, uint32_t flags);
Handle StreamCreateUrl(const std::string& url, int64_t offset, uint32_t flags, int timeoutMs);
bool StreamFree(Handle stream);
int64_t StreamGetFilePosition(Handle stream, uint32_t mode);

// Channels.
bool ChannelPlay(Handle channel, bool restart);
bool ChannelPause(Handle channel);
bool ChannelStop(Handle channel);
int ChannelIsActive(Handle channel);
int64_t ChannelGetLength(Handle channel);
int64_t ChannelGetPosition(Handle channel);
bool ChannelSetPosition(Handle channel, int64_t position);
double ChannelBytesToSeconds(Handle channel, int64_t bytes);
int64_t ChannelSecondsToBytes(Handle channel, double seconds);
bool ChannelSetAttribute(Handle channel, uint32_t attribute, float value);
bool ChannelGetAttribute(Handle channel, uint32_t attribute, float* value);
bool ChannelSlideAttribute(Handle channel, uint32_t attribute, float value, int ms);
// Peak of the last 20 ms after the effects and before the volume: right
// channel in the high 16 bits, left in the low, each 0..32768; -1 when the
// channel is not playing.
int32_t ChannelGetLevel(Handle channel);
// Sample data (kDataFloat or 16-bit, length in bytes in the low bits) or FFT
// magnitudes (kDataFft*); returns the bytes written, -1 on an error.
int32_t ChannelGetData(Handle channel, void* buffer, uint32_t length);
// The ID3v1 block (the file's last 128 bytes, starting "TAG"); false when
// the stream has none.
bool ChannelGetId3v1(Handle channel, uint8_t block[128]);
Handle ChannelSetSync(Handle channel, uint32_t type, int64_t param, SyncProc proc, void* user);
bool ChannelRemoveSync(Handle channel, Handle sync);

// Effects.
Handle ChannelSetFx(Handle channel, uint32_t type, int priority);
bool ChannelRemoveFx(Handle channel, Handle fx);
bool FxSetParameters(Handle fx, const void* params);
bool FxGetParameters(Handle fx, void* params);
bool FxReset(Handle fx);
// The channel an effect is on; 0 once it was removed or its channel freed.
// A query only: it leaves the error code alone.
Handle FxGetChannel(Handle fx);

}  // namespace audio::lib
