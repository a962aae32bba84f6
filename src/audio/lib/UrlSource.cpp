/*
 * Downloads a URL into memory on a thread of its own and serves it as a ByteSource. The download
 * thread opens the URL with FFmpeg's avio, appends each block it reads to a growing buffer under
 * the mutex and wakes the waiters. Read, SeekTo and the size queries work on that buffer under the
 * same mutex, so a seek back never touches the network. Start must run once before any read: it
 * launches the thread and blocks until enough bytes arrive or the connect deadline passes. The
 * destructor sets the cancel flag and joins the thread.
 */
#include "audio/lib/UrlSource.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/dict.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace audio::lib {
namespace {

using Clock = std::chrono::steady_clock;

// Bytes to have before the stream is opened, and the reserve below which a
// playing stream counts as stalled.
constexpr int64_t kPrebufferBytes = 64 * 1024;
// While the download still runs, a reader whose unread bytes fall below this reserve reports
// Starved.
constexpr int64_t kStallReserve = 16 * 1024;
constexpr int kReadBlock = 16 * 1024;

class UrlSource final : public ByteSource {
public:
    UrlSource(std::string url, int64_t offset, int timeoutMs)
        : url_(std::move(url)), offset_(offset), timeout_(std::chrono::milliseconds(timeoutMs)) {}

    // Cancel comes before the join so that the join can end: the interrupt callback makes a
    // blocked avio call return, and the read loop checks the flag between blocks.
    ~UrlSource() override {
        cancel_.store(true);
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    // Starts the download and waits for the first bytes.
    bool Start(Error* error) {
        connectDeadline_ = Clock::now() + timeout_;
        thread_ = std::thread([this] { Download(); });
        std::unique_lock lock(mutex_);
        // Satisfied by 64 KiB buffered or by the download ending, whether it failed or the file is
        // shorter than the prebuffer.
        bool ready = wake_.wait_until(lock, connectDeadline_, [this] {
            return finished_ || static_cast<int64_t>(bytes_.size()) >= kPrebufferBytes;
        });
        if (!ready || timedOut_.load()) {
            *error = Error::kTimeout;
            return false;
        }
        // Finished without a single byte: a failed open or read gives kFileOpen, an empty resource
        // kFormat.
        if (bytes_.empty()) {
            *error = failed_ ? Error::kFileOpen : Error::kFormat;
            return false;
        }
        return true;
    }

    int Read(uint8_t* buffer, int size) override {
        std::unique_lock lock(mutex_);
        // Wait for bytes at the position; give up after the time-out.
        bool ready = wake_.wait_for(lock, timeout_,
                                    [&] { return finished_ || static_cast<int64_t>(bytes_.size()) > position_; });
        // A time-out with no new byte returns -1 and leaves position_ unchanged.
        if (!ready) return -1;
        int64_t left = static_cast<int64_t>(bytes_.size()) - position_;
        // At the end of a finished download: 0 means end of file, -1 means the download failed.
        if (left <= 0) return failed_ ? -1 : 0;
        int n = static_cast<int>(std::min<int64_t>(left, size));
        std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(n));
        position_ += n;
        return n;
    }

    bool SeekTo(int64_t position) override {
        std::lock_guard lock(mutex_);
        // While the size is unknown, a seek can go no further than the bytes received so far: with
        // 40000 bytes received, a seek to 50000 is refused.
        int64_t limit = size_ >= 0 ? size_ : static_cast<int64_t>(bytes_.size());
        if (position < 0 || position > limit) return false;
        position_ = position;
        return true;
    }

    int64_t Position() const override {
        std::lock_guard lock(mutex_);
        return position_;
    }
    int64_t Size() const override {
        std::lock_guard lock(mutex_);
        return size_ >= 0 ? size_ : (finished_ ? static_cast<int64_t>(bytes_.size()) : -1);
    }
    int64_t Available() const override {
        std::lock_guard lock(mutex_);
        return static_cast<int64_t>(bytes_.size());
    }
    bool IsLocal() const override { return false; }
    bool Starved() const override {
        std::lock_guard lock(mutex_);
        return !finished_ && static_cast<int64_t>(bytes_.size()) - position_ < kStallReserve;
    }

private:
    static int Interrupt(void* opaque) {
        auto* self = static_cast<UrlSource*>(opaque);
        if (self->cancel_.load()) return 1;
        // A nonzero return aborts FFmpeg's blocking call. The deadline bounds only the connection;
        // reads after that rely on rw_timeout.
        return !self->connected_.load() && Clock::now() > self->connectDeadline_;
    }

    void Download() {
        AVIOContext* io = nullptr;
        AVDictionary* options = nullptr;
        // FFmpeg's timeout options are in microseconds, so 5000 ms becomes "5000000".
        std::string micros = std::to_string(static_cast<int64_t>(timeout_.count()) * 1000);
        av_dict_set(&options, "rw_timeout", micros.c_str(), 0);
        av_dict_set(&options, "timeout", micros.c_str(), 0);
        if (offset_ > 0) av_dict_set(&options, "offset", std::to_string(offset_).c_str(), 0);
        AVIOInterruptCB interrupt{&UrlSource::Interrupt, this};
        int rc = avio_open2(&io, url_.c_str(), AVIO_FLAG_READ, &interrupt, &options);
        av_dict_free(&options);
        if (rc < 0) {
            // AVERROR_EXIT is what avio returns when the interrupt callback stopped it, and Start
            // reports that as a time-out.
            timedOut_.store(rc == AVERROR_EXIT);  // the interrupt callback ended the wait
            Finish(true);
            return;
        }
        connected_.store(true);
        {
            std::lock_guard lock(mutex_);
            int64_t size = avio_size(io);
            // avio_size gives 0 or a negative error when no length is announced; both become -1,
            // meaning unknown.
            size_ = size > 0 ? size : -1;
        }
        std::vector<uint8_t> block(kReadBlock);
        bool failed = false;
        while (!cancel_.load()) {
            int n = avio_read(io, block.data(), kReadBlock);
            if (n == AVERROR_EOF || n == 0) break;
            if (n < 0) {
                failed = true;
                break;
            }
            std::lock_guard lock(mutex_);
            bytes_.insert(bytes_.end(), block.begin(), block.begin() + n);
            wake_.notify_all();
        }
        avio_closep(&io);
        Finish(failed);
    }

    void Finish(bool failed) {
        std::lock_guard lock(mutex_);
        finished_ = true;
        failed_ = failed;
        // The final size is what actually arrived, so a download cut short shrinks a larger
        // announced size.
        if (size_ < 0 || size_ > static_cast<int64_t>(bytes_.size())) size_ = static_cast<int64_t>(bytes_.size());
        wake_.notify_all();
    }

    const std::string url_;
    const int64_t offset_;
    const std::chrono::milliseconds timeout_;
    Clock::time_point connectDeadline_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<uint8_t> bytes_;
    int64_t size_ = -1;
    int64_t position_ = 0;
    bool finished_ = false;
    bool failed_ = false;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> connected_{false};
    std::atomic<bool> timedOut_{false};
    std::thread thread_;
};

}  // namespace

std::unique_ptr<ByteSource> OpenUrlSource(const std::string& url, int64_t offset, int timeoutMs, Error* error) {
    static std::once_flag network;
    std::call_once(network, [] { avformat_network_init(); });
    if (url.empty() || offset < 0 || timeoutMs <= 0) {
        *error = Error::kIllegalParam;
        return nullptr;
    }
    auto source = std::make_unique<UrlSource>(url, offset, timeoutMs);
    if (!source->Start(error)) return nullptr;
    return source;
}

}  // namespace audio::lib
