/*
 * Maps the engine's int-handle calls onto audio::lib, with each handle passing through H. Open
 * tries a regular file, then the memory block, then the URL, and records the result in
 * OpenedStream. Fields carry state between calls. StoreFrequency sets the base that SetSpeed
 * multiplies, and Play(0) and FreeChannel clear it. Each effect handle made by a Set call is kept
 * in its own field for the matching Params, Has and Remove calls. The add-on, 3D, recording and
 * music methods do no work and return fixed values.
 */
#include "audio/AudioEngine.h"

#include <sys/stat.h>

#include <cmath>
#include <cstring>

#include "audio/lib/AudioLibrary.h"
#include "media/Tag8BitText.h"

namespace lib = audio::lib;

namespace {

// Every effect added here, equaliser bands included, is given this same priority.
constexpr int kFxPriority = 1;
// Passed as the timeout of every URL stream that Open and StreamCreateUrl create.
constexpr int kUrlTimeoutMs = 5000;

// False for an empty path, a missing path or a directory, so Open falls through to the data or the
// URL.
bool IsExistingFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The one conversion from the engine's int handles to the library's handle type, used by every
// call below.
lib::Handle H(int h) { return static_cast<lib::Handle>(h); }

}  // namespace

// Example: the word 0x00050003 gives Right 5, Left 3. The cast to unsigned keeps a right level of
// 32768, which sets the sign bit, from shifting in ones. The -1 test comes first because that word
// would otherwise split into 65535 twice.
LevelPair SplitLevelWord(int level) {
    if (level == -1) return LevelPair{};
    auto word = static_cast<uint32_t>(level);
    return LevelPair{static_cast<int>(word >> 16), static_cast<int>(word & 0xFFFF)};
}

// The flags and window arguments are dropped; only device and frequency reach the library.
bool AudioEngine::Init(int device, int freq, int /*flags*/, int /*win*/) { return lib::Init(device, freq); }

bool AudioEngine::Free() { return lib::Free(); }

// Opens the default device at 44100 Hz. A failure that the library reports as already initialised
// still counts as an output, so repeated calls return true.
bool AudioEngine::EnsureOutput() {
    return lib::Init(lib::kDefaultDevice, 44100) || lib::LastError() == lib::Error::kAlready;
}

bool AudioEngine::OutputLost() { return lib::OutputLost(); }

int AudioEngine::PluginLoad(const std::string& /*file*/) { return 0; }
int AudioEngine::PluginGetInfo(int /*plugin*/) { return 0; }
bool AudioEngine::PluginFree(int /*plugin*/) { return false; }

// Precedence: an existing regular file wins even when data or a URL is also given. Example: a path
// naming no file, plus non-empty data, opens the data from memory at the given offset.
int AudioEngine::Open(const std::string& path, const std::vector<uint8_t>& data, const std::string& url,
                      int64_t offset) {
    // With no source at all, this returns before OpenedStream is touched.
    if (path.empty() && data.empty() && url.empty()) return 0;
    int stream;
    if (IsExistingFile(path)) {
        stream = static_cast<int>(lib::StreamCreateFile(path, offset, 0, 0));
    } else if (!data.empty()) {
        stream = static_cast<int>(lib::StreamCreateMemory(data.data(), static_cast<int64_t>(data.size()), offset, 0));
    } else if (!url.empty()) {
        stream = static_cast<int>(lib::StreamCreateUrl(url, offset, 0, kUrlTimeoutMs));
    } else {
        // A path that names no regular file, with no data and no URL, also leaves OpenedStream as
        // it was.
        return 0;
    }
    // Whatever the library returned, a failed 0 included, becomes the opened stream.
    OpenedStream.store(stream);
    return stream;
}

// A null pointer returns the none handle before the library is called, whichever mode is chosen.
int AudioEngine::StreamCreateFile(bool mem, const void* file, int64_t offset, int64_t length, int flags) {
    if (file == nullptr) return 0;
    if (mem) return static_cast<int>(lib::StreamCreateMemory(file, length, offset, static_cast<uint32_t>(flags)));
    return static_cast<int>(
        lib::StreamCreateFile(static_cast<const char*>(file), offset, length, static_cast<uint32_t>(flags)));
}

// The callback and user pointer are not used; only URL, offset, flags and the fixed timeout reach
// the library.
int AudioEngine::StreamCreateUrl(const std::string& url, int64_t offset, int flags, void* /*proc*/, void* /*user*/) {
    return static_cast<int>(lib::StreamCreateUrl(url, offset, static_cast<uint32_t>(flags), kUrlTimeoutMs));
}

bool AudioEngine::StreamFree(int h) { return lib::StreamFree(H(h)); }

int64_t AudioEngine::StreamGetFilePosition(int h, int mode) {
    return lib::StreamGetFilePosition(H(h), static_cast<uint32_t>(mode));
}

int AudioEngine::SetSync(int h, int type, int param, EngineSyncProc proc, void* user) {
    return static_cast<int>(lib::ChannelSetSync(H(h), static_cast<uint32_t>(type), param, proc, user));
}

bool AudioEngine::RemoveSync(int h, int sync) { return lib::ChannelRemoveSync(H(h), H(sync)); }

// Playing handle 0 also forgets the stored base frequency and all 36 equaliser band handles before
// the library call.
bool AudioEngine::Play(int h, bool restart) {
    if (h == 0) {
        OriginalFrequency.store(0);
        EqFxHandles.fill(0);
    }
    return lib::ChannelPlay(H(h), restart);
}

bool AudioEngine::Pause(int h) { return lib::ChannelPause(H(h)); }

bool AudioEngine::StopAndFree(int h) {
    // Freeing the stream also stops it; the stop that follows finds the
    // handle gone, so the free's result is the one that tells.
    bool freed = lib::StreamFree(H(h));
    lib::ChannelStop(H(h));
    return freed;
}

// Clears the speed base, so StoreFrequency must run again on the next stream before SetSpeed has a
// non-zero base.
bool AudioEngine::FreeChannel(int h) {
    OriginalFrequency.store(0);
    return lib::StreamFree(H(h));
}

int AudioEngine::IsActive(int h) { return lib::ChannelIsActive(H(h)); }

int64_t AudioEngine::GetPosition(int h) { return lib::ChannelGetPosition(H(h)); }
bool AudioEngine::SetPosition(int h, int64_t pos) { return lib::ChannelSetPosition(H(h), pos); }
int64_t AudioEngine::GetLengthBytes(int h) { return lib::ChannelGetLength(H(h)); }

double AudioEngine::GetLengthSeconds(int h) { return lib::ChannelBytesToSeconds(H(h), lib::ChannelGetLength(H(h))); }

double AudioEngine::BytesToSeconds(int h, int64_t pos) { return lib::ChannelBytesToSeconds(H(h), pos); }
int64_t AudioEngine::SecondsToBytes(int h, double seconds) { return lib::ChannelSecondsToBytes(H(h), seconds); }

// Divides the file's total bytes by seconds times 125, which gives kilobits per second. Example:
// 4,000,000 bytes over 200 s gives 4e6 / 25000.5, about 160. The 0.5 keeps the divisor above zero
// for a zero length.
float AudioEngine::GetBitrate(int h) {
    if (h == 0) return 0.0f;
    double bytes = static_cast<double>(lib::StreamGetFilePosition(H(h), lib::kFilePosEnd));
    return static_cast<float>(bytes / (GetLengthSeconds(h) * 125.0 + 0.5));
}

// Floating division maps percent to the library's scale. Example: 75 becomes 0.75, where integer
// division would give 0.
bool AudioEngine::SetVolume(int h, int percent) {
    return lib::ChannelSetAttribute(H(h), lib::kAttribVol, static_cast<float>(percent / 100.0));
}

// Gives 0 both for handle 0 and when the library call fails and leaves value untouched.
float AudioEngine::GetVolume(int h) {
    if (h == 0) return 0.0f;
    float value = 0.0f;
    lib::ChannelGetAttribute(H(h), lib::kAttribVol, &value);
    return value;
}

// The pan value is passed unscaled, only converted to float.
bool AudioEngine::SetPan(int h, int pan) {
    return lib::ChannelSetAttribute(H(h), lib::kAttribPan, static_cast<float>(pan));
}

float AudioEngine::GetFrequency(int h) {
    if (h == 0) return 0.0f;
    float value = 0.0f;
    lib::ChannelGetAttribute(H(h), lib::kAttribFreq, &value);
    return value;
}

// The current frequency, truncated to an int, becomes the base that SetSpeed scales.
void AudioEngine::StoreFrequency(int h) { OriginalFrequency.store(static_cast<int>(GetFrequency(h))); }

// Slides the frequency to factor times the stored base, with a slide time of 0. Example: a base of
// 44100 and a factor of 1.5 target 66150. A base of 0 targets 0.
bool AudioEngine::SetSpeed(int h, float factor) {
    if (h == 0) return false;
    return lib::ChannelSlideAttribute(H(h), lib::kAttribFreq, factor * static_cast<float>(OriginalFrequency.load()), 0);
}

LevelPair AudioEngine::GetLevelPair(int h) { return SplitLevelWord(GetLevel(h)); }

int AudioEngine::GetLevel(int h) { return lib::ChannelGetLevel(H(h)); }

// The request length is count floats in bytes, OR'd with the float-data flag. Example: a count of
// 512 asks for 2048 bytes. A negative count gives -1 and handle 0 gives 0, both without calling
// the library.
int AudioEngine::GetSampleData(int h, float* buffer, int count) {
    if (h == 0) return 0;
    if (count < 0) return -1;
    return lib::ChannelGetData(H(h), buffer, lib::kDataFloat | static_cast<uint32_t>(std::trunc(count * 4.0)));
}

int AudioEngine::GetFft256(int h, float* buffer) { return lib::ChannelGetData(H(h), buffer, lib::kDataFft256); }
int AudioEngine::GetFft512(int h, float* buffer) { return lib::ChannelGetData(H(h), buffer, lib::kDataFft512); }

float AudioEngine::GetCpu() { return lib::GetCpu(); }
float AudioEngine::GetMasterVolume() { return lib::GetMasterVolume(); }

// Reads the 128-byte ID3v1 block: a 3-byte identifier, 30-byte title, artist and album, a 4-byte
// year, a 30-byte comment at 97, and the genre byte at 127. On failure the record is left as it
// was.
bool AudioEngine::GetStreamId3v1(int h, SimpleTagRecord& record) {
    uint8_t block[128];
    if (!lib::ChannelGetId3v1(H(h), block)) return false;
    // Fixed fields, each ending at its first zero byte, read as every
    // 8-bit tag text is.
    auto field = [&](int at, int size) {
        const char* start = reinterpret_cast<const char*>(block + at);
        // Bounded by the field's width, so a field with no zero byte takes all of its bytes.
        const size_t length = strnlen(start, static_cast<size_t>(size));
        const std::string_view bytes(start, length);
        return media::Decode8BitTagText(bytes, media::FixedFieldKind(bytes, static_cast<size_t>(size)));
    };
    record.Identifier = field(0, 3);
    record.Title = field(3, 30);
    record.Artist = field(33, 30);
    record.Album = field(63, 30);
    record.Year = field(93, 4);
    record.Comment = field(97, 30);
    // The genre stays its raw byte as a one-character text; 0 gives an empty text.
    record.Genre = block[127] == 0 ? std::string() : std::string(1, static_cast<char>(block[127]));
    return true;
}
// Returns an empty record for any handle.
SimpleTagRecord AudioEngine::FormatStreamTags(int /*h*/) { return {}; }

// Effects.

bool AudioEngine::FxReset(int handle) { return lib::FxReset(H(handle)); }

// With on false, nothing is added and the handle already stored is returned. With on true, the new
// handle replaces the stored one, even if that one is still on a channel.
int AudioEngine::AddEffect(int h, bool on, uint32_t type, int& field) {
    if (on) field = static_cast<int>(lib::ChannelSetFx(H(h), type, kFxPriority));
    return field;
}

// The field is zeroed even when the library reports that the removal failed.
bool AudioEngine::RemoveEffect(int h, int& field) {
    bool removed = lib::ChannelRemoveFx(H(h), H(field));
    field = 0;
    return removed;
}

// Only the stream handle is checked; an effect handle of 0 still goes to the library.
bool AudioEngine::SetParams(int h, int fx, const void* params) {
    if (h == 0) return false;
    return lib::FxSetParameters(H(fx), params);
}

int AudioEngine::SetReverb(int h, bool on) { return AddEffect(h, on, lib::kFxReverb, ReverbFx); }
int AudioEngine::SetEcho(int h, bool on) { return AddEffect(h, on, lib::kFxEcho, EchoFx); }
int AudioEngine::SetChorus(int h, bool on) { return AddEffect(h, on, lib::kFxChorus, ChorusFx); }
int AudioEngine::SetFlanger(int h, bool on) { return AddEffect(h, on, lib::kFxFlanger, FlangerFx); }
int AudioEngine::SetDistortion(int h, bool on) { return AddEffect(h, on, lib::kFxDistortion, DistortionFx); }
int AudioEngine::SetI3dl2Reverb(int h, bool on) { return AddEffect(h, on, lib::kFxI3dl2Reverb, I3dl2ReverbFx); }
int AudioEngine::SetCompressor(int h, bool on) { return AddEffect(h, on, lib::kFxCompressor, CompressorFx); }
int AudioEngine::SetGargle(int h, bool on) { return AddEffect(h, on, lib::kFxGargle, GargleFx); }
int AudioEngine::SetBiquad(int h, bool on) { return AddEffect(h, on, lib::kFxBiquad, BiquadFx); }

bool AudioEngine::RemoveReverb(int h) { return RemoveEffect(h, ReverbFx); }
bool AudioEngine::RemoveEcho(int h) { return RemoveEffect(h, EchoFx); }
bool AudioEngine::RemoveChorus(int h) { return RemoveEffect(h, ChorusFx); }
bool AudioEngine::RemoveFlanger(int h) { return RemoveEffect(h, FlangerFx); }
bool AudioEngine::RemoveDistortion(int h) { return RemoveEffect(h, DistortionFx); }
bool AudioEngine::RemoveI3dl2Reverb(int h) { return RemoveEffect(h, I3dl2ReverbFx); }
bool AudioEngine::RemoveCompressor(int h) { return RemoveEffect(h, CompressorFx); }
bool AudioEngine::RemoveGargle(int h) { return RemoveEffect(h, GargleFx); }
bool AudioEngine::RemoveBiquad(int h) { return RemoveEffect(h, BiquadFx); }

// Adds one parametric EQ effect per band, 36 in all, and overwrites every stored band handle.
void AudioEngine::SetEqualizer(int h) {
    for (int& fx : EqFxHandles) fx = static_cast<int>(lib::ChannelSetFx(H(h), lib::kFxParamEq, kFxPriority));
}

// Removes the bands from channel when it is non-zero, otherwise from h. With h 0, it returns early
// and the stored band handles stay.
void AudioEngine::RemoveEqualizer(int h, int channel) {
    if (h == 0) return;
    for (int& fx : EqFxHandles) {
        lib::ChannelRemoveFx(H(channel != 0 ? channel : h), H(fx));
        fx = 0;
    }
}

// Bands are 1-based: band 1 uses EqFxHandles[0]. Band 0 or 37 returns false before the library is
// called.
bool AudioEngine::SetEqBandParams(int h, int band, const EqBandRecord& params) {
    if (h == 0) return false;
    if (band < 1 || band > kEqBandCount) return false;
    return lib::FxSetParameters(H(EqFxHandles[band - 1]), &params);
}

bool AudioEngine::SetReverbParams(int h, const ReverbRecord& params) { return SetParams(h, ReverbFx, &params); }
bool AudioEngine::SetEchoParams(int h, const EchoRecord& params) { return SetParams(h, EchoFx, &params); }
bool AudioEngine::SetChorusParams(int h, const ChorusRecord& params) { return SetParams(h, ChorusFx, &params); }
bool AudioEngine::SetFlangerParams(int h, const FlangerRecord& params) { return SetParams(h, FlangerFx, &params); }
bool AudioEngine::SetDistortionParams(int h, const DistortionRecord& params) {
    return SetParams(h, DistortionFx, &params);
}
bool AudioEngine::SetI3dl2ReverbParams(int h, const I3dl2ReverbRecord& params) {
    return SetParams(h, I3dl2ReverbFx, &params);
}
// All three of these write the I3DL2 reverb effect's parameters, as SetI3dl2ReverbParams does.
bool AudioEngine::SetFxParamsA(int h, const I3dl2ReverbRecord& params) { return SetParams(h, I3dl2ReverbFx, &params); }
bool AudioEngine::SetFxParamsB(int h, const I3dl2ReverbRecord& params) { return SetParams(h, I3dl2ReverbFx, &params); }
bool AudioEngine::SetFxParamsC(int h, const I3dl2ReverbRecord& params) { return SetParams(h, I3dl2ReverbFx, &params); }

// A zero stream or a zero effect handle gives false without asking the library. Otherwise the
// answer is whether the library names h as the effect's channel.
bool AudioEngine::HasEffect(int h, int fx) { return h != 0 && fx != 0 && lib::FxGetChannel(H(fx)) == H(h); }
// The equaliser is judged by band 1 alone.
bool AudioEngine::HasEqualizer(int h) { return HasEffect(h, EqFxHandles[0]); }
bool AudioEngine::HasReverb(int h) { return HasEffect(h, ReverbFx); }
bool AudioEngine::HasEcho(int h) { return HasEffect(h, EchoFx); }

// For handle 0, or when the library fills nothing in, the record keeps its default values.
ReverbRecord AudioEngine::GetReverbParams(int h) {
    ReverbRecord record;
    if (h == 0) return record;
    lib::FxGetParameters(H(ReverbFx), &record);
    return record;
}

// Add-ons without a counterpart here.

bool AudioEngine::WadspInit(int) { return false; }
int AudioEngine::WadspLoad(const std::string&, int, int, int, int) { return 0; }
bool AudioEngine::WadspStart(int) { return false; }
bool AudioEngine::WadspConfig(int) { return false; }
bool AudioEngine::WadspStop(int) { return false; }
bool AudioEngine::WadspFree(int) { return false; }
int AudioEngine::WadspSetChannel(int, int) { return 0; }
std::string AudioEngine::WadspGetName(int) { return {}; }
bool AudioEngine::SfxInit(int, int) { return false; }
int AudioEngine::SfxPluginCreate(const std::string&, int, int, int, int) { return 0; }
bool AudioEngine::SfxPluginRender(int, int, int) { return false; }
bool AudioEngine::SfxPluginStart(int) { return false; }
bool AudioEngine::Set3dListener(const void*, const void*, const void*, const void*) { return false; }
bool AudioEngine::Get3dListener(void*, void*, void*, void*) { return false; }
bool AudioEngine::Get3dAttributes(int, int*, float*, float*, int*, int*, float*) { return false; }
bool AudioEngine::Get3dChannelPosition(int, void*, void*, void*) { return false; }
bool AudioEngine::Set3dChannelPosition(int, const void*, const void*, const void*) { return false; }
bool AudioEngine::Get3dFactors(float*, float*, float*) { return false; }
bool AudioEngine::Set3dFactors(float, float, float) { return false; }
void AudioEngine::Apply3d() {}
bool AudioEngine::RecordInit(int) { return false; }
bool AudioEngine::RecordFree() { return false; }
int AudioEngine::RecordGetDevice() { return -1; }
bool AudioEngine::RecordSetDevice(int) { return false; }
bool AudioEngine::RecordGetDeviceInfo(int, void*) { return false; }
bool AudioEngine::RecordGetInfo(void*) { return false; }
int AudioEngine::RecordGetInput(int, float*) { return -1; }
bool AudioEngine::RecordSetInput(int, int, float) { return false; }
std::string AudioEngine::RecordGetInputName(int) { return {}; }
int AudioEngine::RecordStart(int, int, int, void*, void*) { return 0; }
bool AudioEngine::GetEaxParameters(int*, float*, float*, float*) { return false; }
// Ignores every argument and returns the none handle, so no module is ever loaded.
int AudioEngine::MusicLoad(bool, const void*, int64_t, int, int, int) { return 0; }
bool AudioEngine::MusicFree(int) { return false; }
