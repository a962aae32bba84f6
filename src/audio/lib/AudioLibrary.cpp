/*
 * Implements the audio library's calls over a process-wide registry of streams keyed by handle and
 * a single output device. Stream creation opens a source, gives it to Decoder::Open and registers
 * the resulting Stream under a new handle. Channel and effect calls look the stream up by handle
 * and then act on the shared_ptr they got back, after the registry lock is released. The output
 * calls Mix from its own thread, or PullOutput calls it on the caller's thread. Mix takes a
 * snapshot of the sounding streams, renders each into the block, fires end syncs and updates the
 * CPU figure. Init and Free open, park or reuse the output under the device mutex.
 */
#include "audio/lib/AudioLibrary.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "audio/lib/Errors.h"
#include "audio/lib/Output.h"
#include "audio/lib/Stream.h"
#include "audio/lib/UrlSource.h"

namespace audio::lib {
namespace {

// Kept per thread, so a failure on one thread never changes another thread's LastError.
thread_local Error lastError = Error::kOk;

std::atomic<Handle> nextHandle{1};

// Streams, syncs and effects all draw from this one counter, so their handles never collide across
// the three maps. When the 32-bit counter wraps to 0, that value is skipped, since 0 means no
// handle.
Handle NewHandle() {
    Handle h = nextHandle.fetch_add(1, std::memory_order_relaxed);
    return h == 0 ? nextHandle.fetch_add(1, std::memory_order_relaxed) : h;
}

// Streams and the owners of effect and sync handles. Held only for lookups.
struct Registry {
    // Guards the three maps only. Callers copy a shared_ptr out and call into the Stream after
    // releasing the lock.
    std::mutex mutex;
    std::unordered_map<Handle, std::shared_ptr<Stream>> streams;
    // Maps an effect handle to the handle of the stream it was added to. The Fx* calls reach the
    // stream through this map, and StreamFree removes a freed stream's entries.
    std::unordered_map<Handle, Handle> effectOwner;
    std::unordered_map<Handle, Handle> syncOwner;
};

Registry& Streams() {
    static Registry* registry = new Registry;  // outlives every static destructor
    return *registry;
}

// Returns an owning pointer, so the stream stays alive for the caller even if StreamFree removes
// it meanwhile. An unknown handle gives kHandle and null.
std::shared_ptr<Stream> Find(Handle h) {
    Registry& r = Streams();
    std::lock_guard lock(r.mutex);
    auto it = r.streams.find(h);
    if (it == r.streams.end()) return Fail(Error::kHandle, std::shared_ptr<Stream>{});
    return it->second;
}

std::shared_ptr<Stream> FindEffectOwner(Handle fx) {
    Registry& r = Streams();
    std::lock_guard lock(r.mutex);
    auto owner = r.effectOwner.find(fx);
    // An effect whose stream was freed has no entry any more, so it fails here with kHandle.
    if (owner == r.effectOwner.end()) return Fail(Error::kHandle, std::shared_ptr<Stream>{});
    auto it = r.streams.find(owner->second);
    if (it == r.streams.end()) return Fail(Error::kHandle, std::shared_ptr<Stream>{});
    return it->second;
}

// Mixing statistics for GetCpu.
std::atomic<int64_t> mixNanos{0};
// Nanoseconds spent mixing and frames mixed since the last CPU update; both are reset once a
// second's worth of frames has been mixed.
std::atomic<int64_t> mixFrames{0};
std::atomic<float> cpuPercent{0.0f};

// Mixes every sounding channel into out; false when none sounds.
bool Mix(float* out, int frames, int rate) {
    auto started = std::chrono::steady_clock::now();
    // The streams are copied out under the lock and rendered without it. A stream freed meanwhile
    // lives until this block is done.
    std::vector<std::shared_ptr<Stream>> playing;
    {
        Registry& r = Streams();
        std::lock_guard lock(r.mutex);
        for (auto& [handle, stream] : r.streams)
            if (stream->Sounding()) playing.push_back(stream);
    }
    // Returns before the statistics are updated, so while nothing sounds GetCpu keeps its last
    // value and out stays untouched.
    if (playing.empty()) return false;
    for (auto& stream : playing)
        if (stream->Render(out, frames, rate)) stream->FireEndSyncs();
    int64_t spent =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started).count();
    // fetch_add returns the old total, so spent is added back to get the new one.
    int64_t nanos = mixNanos.fetch_add(spent) + spent;
    int64_t done = mixFrames.fetch_add(frames) + frames;
    if (done >= rate) {
        // nanos / 1e7 is seconds times 100. For example, at 44100 Hz with 1024-frame blocks, done
        // first reaches 45056 after 44 blocks; 90 ms spent then gives 9 / (45056 / 44100), about
        // 8.8 percent.
        cpuPercent.store(static_cast<float>(nanos / 1e7 / (static_cast<double>(done) / rate)));
        mixNanos.store(0);
        mixFrames.store(0);
    }
    return true;
}

// The current output and the one kept open across Free/Init for reuse.
struct Device {
    std::mutex mutex;
    std::unique_ptr<Output> current;
    // An output stopped by Free and kept open, so that the next Init with the same kind and rate
    // reuses it instead of opening a device again.
    std::unique_ptr<Output> parked;
    // Set by SetDefaultOutput; once it is set, ZARVO_AUDIO_OUTPUT is no longer read.
    bool overridden = false;
    OutputKind defaultKind = OutputKind::kSdl;
    int pullRate = 0;
};

Device& TheDevice() {
    static Device* device = new Device;
    return *device;
}

OutputKind DefaultKind(Device& d) {
    if (d.overridden) return d.defaultKind;
    // The variable is read again on each Init. Any value other than "null" or "pull", or no value
    // at all, gives SDL.
    const char* env = std::getenv("ZARVO_AUDIO_OUTPUT");
    if (env != nullptr && std::strcmp(env, "null") == 0) return OutputKind::kNull;
    if (env != nullptr && std::strcmp(env, "pull") == 0) return OutputKind::kPull;
    return OutputKind::kSdl;
}

// Faults of the pull output asked for by tests.
std::atomic<bool> pullRefused{false};
std::atomic<int> pullGeneration{0};
// LosePullOutput copies the newest generation here, and Lost compares against it. Every pull
// output created up to that call counts as lost, and later ones do not. The starting value of -1
// means none is lost before the first call.
std::atomic<int> pullLostGeneration{-1};

// Stands for the pull output in Device::current.
class PullOutputDevice final : public Output {
public:
    // Generations start at 1: the first output gets 0 + 1. After LosePullOutput stores 1, that
    // output is lost (1 >= 1), while the next one, generation 2, is not.
    explicit PullOutputDevice(int rate) : rate_(rate), generation_(pullGeneration.fetch_add(1) + 1) {}
    OutputKind Kind() const override { return OutputKind::kPull; }
    int Rate() const override { return rate_; }
    // Start and Stop do nothing, because PullOutput mixes on the caller's thread.
    void Start() override {}
    void Stop() override {}
    bool Lost() const override { return pullLostGeneration.load() >= generation_; }

private:
    int rate_;
    int generation_;
};

std::unique_ptr<Output> OpenPullOutput(int rate) {
    // A refused open returns null, which Init reports as kNoDevice.
    if (pullRefused.load()) return nullptr;
    return std::make_unique<PullOutputDevice>(rate);
}

std::unique_ptr<Output> OpenOutput(OutputKind kind, int rate) {
    // The callback captures the rate it was opened with. The pull output takes no callback;
    // PullOutput reads the rate from the device instead.
    MixFunction mix = [rate](float* out, int frames) { return Mix(out, frames, rate); };
    switch (kind) {
        case OutputKind::kSdl:
            return OpenSdlOutput(rate, mix);
        case OutputKind::kNull:
            return OpenNullOutput(rate, mix);
        case OutputKind::kPull:
            return OpenPullOutput(rate);
    }
    // Reached only for a value outside the enum.
    return nullptr;
}

void StopAllChannels() {
    Registry& r = Streams();
    std::vector<std::shared_ptr<Stream>> all;
    {
        std::lock_guard lock(r.mutex);
        for (auto& [handle, stream] : r.streams) all.push_back(stream);
    }
    // Stop runs outside the registry lock, on the snapshot taken above.
    for (auto& stream : all)
        if (stream->State() != kStopped) stream->Stop();
}

// A channel started: a resting output mixes again at once.
void WakeOutput() {
    Device& d = TheDevice();
    std::lock_guard lock(d.mutex);
    if (d.current != nullptr) d.current->Wake();
}

// A sounding channel was stopped: the output drops what it holds ahead.
void DropOutputAhead() {
    Device& d = TheDevice();
    std::lock_guard lock(d.mutex);
    if (d.current != nullptr) d.current->DropAhead();
}

Handle AddStream(std::unique_ptr<Decoder> decoder, uint32_t flags) {
    // A null decoder means Decoder::Open failed, which is reported as kFormat.
    if (decoder == nullptr) return Fail(Error::kFormat, Handle{0});
    Handle h = NewHandle();
    auto stream = std::make_shared<Stream>(h, std::move(decoder), flags);
    Registry& r = Streams();
    std::lock_guard lock(r.mutex);
    r.streams.emplace(h, std::move(stream));
    SetLastError(Error::kOk);
    return h;
}

// Stops the mixing thread before static objects go away at exit.
void StopOutputAtExit() {
    Device& d = TheDevice();
    std::lock_guard lock(d.mutex);
    if (d.current != nullptr) d.current->Stop();
    d.current.reset();
    d.parked.reset();
}

}  // namespace

void SetLastError(Error error) { lastError = error; }
Error LastError() { return lastError; }

bool Init(int device, int rate) {
    // Only -1, 0 and 1 are accepted. A rate of 0 or less becomes 44100; any other rate must lie
    // within 8000..192000.
    if (device < kDefaultDevice || device > 1) return Fail(Error::kNoDevice, false);
    if (rate <= 0) rate = 44100;
    if (rate < 8000 || rate > 192000) return Fail(Error::kIllegalParam, false);
    static std::once_flag atExit;
    // Registered once, by the first Init, whatever that call's outcome.
    std::call_once(atExit, [] { std::atexit(StopOutputAtExit); });
    Device& d = TheDevice();
    std::lock_guard lock(d.mutex);
    if (d.current != nullptr) {
        if (!d.current->Lost()) return Fail(Error::kAlready, false);
        // The device went away under the channels: they go on, on a new one.
        d.current.reset();
    }
    // Device 0 gives the null output; devices -1 and 1 both give the default kind.
    OutputKind kind = device == kNoSoundDevice ? OutputKind::kNull : DefaultKind(d);
    if (d.parked != nullptr && d.parked->Kind() == kind && d.parked->Rate() == rate && !d.parked->Lost()) {
        d.current = std::move(d.parked);
    } else {
        // The parked output is closed before a new one opens, so two devices are never open at
        // once.
        d.parked.reset();
        d.current = OpenOutput(kind, rate);
        if (d.current == nullptr) return Fail(Error::kNoDevice, false);
    }
    d.current->Start();
    SetLastError(Error::kOk);
    return true;
}

// Fails with kInit when there is no output.
bool Free() {
    Device& d = TheDevice();
    std::lock_guard lock(d.mutex);
    if (d.current == nullptr) return Fail(Error::kInit, false);
    d.current->Stop();
    // A working device stays open (paused) for the next Init; a lost one is
    // closed, so that Init opens a new one.
    if (d.current->Lost())
        d.current.reset();
    else
        d.parked = std::move(d.current);
    // Runs with the device mutex still held. It calls Stream::Stop directly, not DropOutputAhead,
    // which would lock the same mutex again.
    StopAllChannels();
    return true;
}

bool IsInitialised() {
    Device& d = TheDevice();
    std::lock_guard lock(d.mutex);
    return d.current != nullptr;
}

bool OutputLost() {
    Device& d = TheDevice();
    std::lock_guard lock(d.mutex);
    return d.current != nullptr && d.current->Lost();
}

bool OutputDeviceOpen() {
    Device& d = TheDevice();
    std::lock_guard lock(d.mutex);
    return d.current != nullptr && d.current->DeviceOpen();
}

void LosePullOutput() { pullLostGeneration.store(pullGeneration.load()); }

void RefusePullOutput(bool refuse) { pullRefused.store(refuse); }

void SetDefaultOutput(OutputKind kind) {
    Device& d = TheDevice();
    std::lock_guard lock(d.mutex);
    d.overridden = true;
    d.defaultKind = kind;
}

int PullOutput(float* out, int frames) {
    Device& d = TheDevice();
    int rate;
    {
        std::lock_guard lock(d.mutex);
        // The kind check comes before the argument checks, so a wrong output gives kInit even when
        // out is null.
        if (d.current == nullptr || d.current->Kind() != OutputKind::kPull) return Fail(Error::kInit, 0);
        rate = d.current->Rate();
    }
    if (out == nullptr || frames <= 0) return 0;
    // The buffer is zeroed first (two floats per frame, e.g. 1024 for 512 frames), because Mix
    // leaves it untouched when nothing sounds.
    std::fill_n(out, static_cast<size_t>(frames) * 2, 0.0f);
    Mix(out, frames, rate);
    return frames;
}

float GetCpu() { return cpuPercent.load(); }

// Always 1 while initialised; there is no setter here.
float GetMasterVolume() { return IsInitialised() ? 1.0f : Fail(Error::kInit, -1.0f); }

Handle StreamCreateFile(const std::string& path, int64_t offset, int64_t length, uint32_t flags) {
    auto source = OpenFileSource(path, offset, length);
    // A source that fails to open gives kFileOpen; a decoder that fails gives kFormat, through
    // AddStream.
    if (source == nullptr) return Fail(Error::kFileOpen, Handle{0});
    return AddStream(Decoder::Open(std::move(source)), flags);
}

Handle StreamCreateMemory(const void* data, int64_t size, int64_t offset, uint32_t flags) {
    auto source = MakeMemorySource(static_cast<const uint8_t*>(data), size, offset);
    if (source == nullptr) return Fail(Error::kFileOpen, Handle{0});
    return AddStream(Decoder::Open(std::move(source)), flags);
}

Handle StreamCreateUrl(const std::string& url, int64_t offset, uint32_t flags, int timeoutMs) {
    // OpenUrlSource may replace this default through the pointer, for example with kTimeout.
    Error error = Error::kFileOpen;
    auto source = OpenUrlSource(url, offset, timeoutMs, &error);
    if (source == nullptr) return Fail(error, Handle{0});
    return AddStream(Decoder::Open(std::move(source)), flags);
}

bool StreamFree(Handle stream) {
    std::shared_ptr<Stream> removed;
    {
        Registry& r = Streams();
        std::lock_guard lock(r.mutex);
        auto it = r.streams.find(stream);
        if (it == r.streams.end()) return Fail(Error::kHandle, false);
        removed = std::move(it->second);
        r.streams.erase(it);
        // The stream, its effects and its syncs leave the registry in one locked step, so all
        // their handles become unknown together.
        std::erase_if(r.effectOwner, [&](const auto& e) { return e.second == stream; });
        std::erase_if(r.syncOwner, [&](const auto& e) { return e.second == stream; });
    }
    // Read before Stop changes it. Only a stream that was sounding makes the output drop what it
    // holds ahead.
    const bool sounding = removed->Sounding();
    removed->Stop();
    if (sounding) DropOutputAhead();
    // The mixing thread may still hold a reference for the block it mixes;
    // the stream goes when that block is done.
    return true;
}

int64_t StreamGetFilePosition(Handle stream, uint32_t mode) {
    auto s = Find(stream);
    return s ? s->FilePosition(mode) : -1;
}

bool ChannelPlay(Handle channel, bool restart) {
    auto s = Find(channel);
    if (!s) return false;
    // A decoding stream plays without an output; any other stream needs Init first.
    if (!s->IsDecodeOnly() && !IsInitialised()) return Fail(Error::kInit, false);
    if (!s->Play(restart)) return false;
    WakeOutput();
    return true;
}

bool ChannelPause(Handle channel) {
    auto s = Find(channel);
    return s ? s->Pause() : false;
}

bool ChannelStop(Handle channel) {
    auto s = Find(channel);
    if (!s) return false;
    const bool sounding = s->Sounding();
    s->Stop();
    if (sounding) DropOutputAhead();
    return true;
}

int ChannelIsActive(Handle channel) {
    auto s = Find(channel);
    // An unknown handle reads as stopped, with kHandle set by Find.
    return s ? s->State() : kStopped;
}

int64_t ChannelGetLength(Handle channel) {
    auto s = Find(channel);
    return s ? s->LengthBytes() : -1;
}

int64_t ChannelGetPosition(Handle channel) {
    auto s = Find(channel);
    return s ? s->PositionBytes() : -1;
}

bool ChannelSetPosition(Handle channel, int64_t position) {
    auto s = Find(channel);
    return s ? s->SetPositionBytes(position) : false;
}

double ChannelBytesToSeconds(Handle channel, int64_t bytes) {
    auto s = Find(channel);
    if (!s) return -1.0;
    if (bytes < 0) return Fail(Error::kIllegalParam, -1.0);
    // For 16-bit stereo at 44100 Hz, BytesPerFrame is 4, so 176400 bytes give 44100 frames, which
    // is 1.0 s.
    return static_cast<double>(bytes) / s->BytesPerFrame() / s->Rate();
}

int64_t ChannelSecondsToBytes(Handle channel, double seconds) {
    auto s = Find(channel);
    if (!s) return -1;
    if (!std::isfinite(seconds) || seconds < 0) return Fail(Error::kIllegalParam, int64_t{-1});
    // The time is cut to whole frames before multiplying, so the result is frame-aligned. For 1.5
    // s at 44100 Hz with 4 bytes per frame, that is 66150 frames, or 264600 bytes.
    return static_cast<int64_t>(seconds * s->Rate()) * s->BytesPerFrame();
}

bool ChannelSetAttribute(Handle channel, uint32_t attribute, float value) {
    auto s = Find(channel);
    // -1 as the time marks a plain set. ChannelSlideAttribute rejects negative times, so the two
    // can never be confused.
    return s ? s->SetAttribute(attribute, value, -1) : false;
}

bool ChannelGetAttribute(Handle channel, uint32_t attribute, float* value) {
    auto s = Find(channel);
    return s ? s->GetAttribute(attribute, value) : false;
}

bool ChannelSlideAttribute(Handle channel, uint32_t attribute, float value, int ms) {
    auto s = Find(channel);
    if (!s) return false;
    if (ms < 0) return Fail(Error::kIllegalParam, false);
    return s->SetAttribute(attribute, value, ms);
}

int32_t ChannelGetLevel(Handle channel) {
    auto s = Find(channel);
    return s ? s->Level() : -1;
}

int32_t ChannelGetData(Handle channel, void* buffer, uint32_t length) {
    auto s = Find(channel);
    return s ? s->GetData(buffer, length) : -1;
}

bool ChannelGetId3v1(Handle channel, uint8_t block[128]) {
    auto s = Find(channel);
    return s ? s->Id3v1Block(block) : false;
}

Handle ChannelSetSync(Handle channel, uint32_t type, int64_t /*param*/, SyncProc proc, void* user) {
    auto s = Find(channel);
    if (!s) return 0;
    // Only end syncs with a procedure are accepted; param is ignored.
    if (type != kSyncEnd || proc == nullptr) return Fail(Error::kIllegalType, Handle{0});
    Handle sync = NewHandle();
    // The stream has the sync before the owner entry is added; the entry is written under the
    // registry lock below.
    s->AddSync(sync, proc, user);
    Registry& r = Streams();
    std::lock_guard lock(r.mutex);
    r.syncOwner.emplace(sync, channel);
    return sync;
}

bool ChannelRemoveSync(Handle channel, Handle sync) {
    auto s = Find(channel);
    if (!s || !s->RemoveSync(sync)) return false;
    Registry& r = Streams();
    std::lock_guard lock(r.mutex);
    r.syncOwner.erase(sync);
    return true;
}

Handle ChannelSetFx(Handle channel, uint32_t type, int priority) {
    auto s = Find(channel);
    if (!s) return 0;
    Handle fx = NewHandle();
    // When AddEffect fails, the number drawn for fx is never given out.
    if (!s->AddEffect(fx, type, priority)) return 0;
    Registry& r = Streams();
    std::lock_guard lock(r.mutex);
    r.effectOwner.emplace(fx, channel);
    return fx;
}

bool ChannelRemoveFx(Handle channel, Handle fx) {
    auto s = Find(channel);
    if (!s || !s->RemoveEffect(fx)) return false;
    Registry& r = Streams();
    std::lock_guard lock(r.mutex);
    r.effectOwner.erase(fx);
    return true;
}

bool FxSetParameters(Handle fx, const void* params) {
    auto s = FindEffectOwner(fx);
    return s ? s->SetEffectParameters(fx, params) : false;
}

bool FxGetParameters(Handle fx, void* params) {
    auto s = FindEffectOwner(fx);
    return s ? s->GetEffectParameters(fx, params) : false;
}

Handle FxGetChannel(Handle fx) {
    Registry& r = Streams();
    std::lock_guard lock(r.mutex);
    auto owner = r.effectOwner.find(fx);
    // Unlike the other lookups, this one does not call Fail, so LastError is left as it was.
    return owner == r.effectOwner.end() || !r.streams.contains(owner->second) ? Handle{0} : owner->second;
}

bool FxReset(Handle fx) {
    auto s = FindEffectOwner(fx);
    return s ? s->ResetEffect(fx) : false;
}

}  // namespace audio::lib
