#include "audio/lib/Decoder.h"

#include "audio/lib/FfmpegLog.h"
#include "audio/lib/Mp3Frames.h"
#include "audio/lib/Mp3InfoFrame.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/intreadwrite.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

namespace audio::lib {
namespace {

constexpr int kIoBufferSize = 64 * 1024;
constexpr int kMaxChannels = 32;
constexpr int kMaxRate = 768000;
// Packets that may fail to decode at the start (junk before the first frame)
// before the bytes are judged not to be audio.
constexpr int kMaxLeadingFailures = 64;

int ReadPacket(void* opaque, uint8_t* buffer, int size) {
    int n = static_cast<ByteSource*>(opaque)->Read(buffer, size);
    if (n < 0) return AVERROR(EIO);
    return n == 0 ? AVERROR_EOF : n;
}

int64_t SeekPacket(void* opaque, int64_t offset, int whence) {
    auto* source = static_cast<ByteSource*>(opaque);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) return source->Size();
    int64_t target = offset;
    if (whence == SEEK_CUR)
        target += source->Position();
    else if (whence == SEEK_END) {
        if (source->Size() < 0) return -1;
        target += source->Size();
    }
    return source->SeekTo(target) ? target : -1;
}

template <typename T>
float ToFloat(T v);
template <>
float ToFloat(uint8_t v) {
    return (v - 128) / 128.0f;
}
template <>
float ToFloat(int16_t v) {
    return v * (1.0f / 32768.0f);
}
// One rounding either way (the scale is a power of two), so float
// arithmetic gives the same samples as double at twice the vector width.
template <>
float ToFloat(int32_t v) {
    return static_cast<float>(v) * (1.0f / 2147483648.0f);
}
template <>
float ToFloat(int64_t v) {
    return static_cast<float>(v / 9223372036854775808.0);
}
template <>
float ToFloat(float v) {
    return v;
}
template <>
float ToFloat(double v) {
    return static_cast<float>(v);
}

// One loop per sample type and layout, so that the inner loops carry no
// per-sample branch.
template <typename T>
void Interleave(const AVFrame* frame, bool planar, int channels, int offset, int count, float* out) {
    if (!planar) {
        const T* src = reinterpret_cast<const T*>(frame->extended_data[0]) + static_cast<size_t>(offset) * channels;
        size_t samples = static_cast<size_t>(count) * channels;
        for (size_t i = 0; i < samples; ++i) out[i] = ToFloat<T>(src[i]);
        return;
    }
    if (channels == 2) {
        const T* left = reinterpret_cast<const T*>(frame->extended_data[0]) + offset;
        const T* right = reinterpret_cast<const T*>(frame->extended_data[1]) + offset;
        for (int i = 0; i < count; ++i) {
            out[2 * i] = ToFloat<T>(left[i]);
            out[2 * i + 1] = ToFloat<T>(right[i]);
        }
        return;
    }
    for (int c = 0; c < channels; ++c) {
        const T* src = reinterpret_cast<const T*>(frame->extended_data[c]) + offset;
        float* dst = out + c;
        for (int i = 0; i < count; ++i, dst += channels) *dst = ToFloat<T>(src[i]);
    }
}

// Copies count frames from frame, starting at frame offset, into out as
// interleaved floats.
void ConvertFrame(const AVFrame* frame, int channels, int offset, int count, float* out) {
    auto format = static_cast<AVSampleFormat>(frame->format);
    bool planar = av_sample_fmt_is_planar(format);
    switch (av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_U8:
            Interleave<uint8_t>(frame, planar, channels, offset, count, out);
            break;
        case AV_SAMPLE_FMT_S16:
            Interleave<int16_t>(frame, planar, channels, offset, count, out);
            break;
        case AV_SAMPLE_FMT_S32:
            Interleave<int32_t>(frame, planar, channels, offset, count, out);
            break;
        case AV_SAMPLE_FMT_S64:
            Interleave<int64_t>(frame, planar, channels, offset, count, out);
            break;
        case AV_SAMPLE_FMT_FLT:
            Interleave<float>(frame, planar, channels, offset, count, out);
            break;
        case AV_SAMPLE_FMT_DBL:
            Interleave<double>(frame, planar, channels, offset, count, out);
            break;
        default:
            std::fill_n(out, static_cast<size_t>(count) * channels, 0.0f);
            break;
    }
}

// A demuxer reading through our byte source: the named one, or the one
// whose probe fits the bytes best when formatName is null.
bool OpenDemuxer(ByteSource* source, AVIOContext** io, AVFormatContext** format, const char* formatName = nullptr) {
    const AVInputFormat* named = nullptr;
    if (formatName != nullptr && (named = av_find_input_format(formatName)) == nullptr) return false;
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    if (buffer == nullptr) return false;
    *io = avio_alloc_context(buffer, kIoBufferSize, 0, source, ReadPacket, nullptr, SeekPacket);
    if (*io == nullptr) {
        av_free(buffer);
        return false;
    }
    *format = avformat_alloc_context();
    if (*format == nullptr) return false;
    (*format)->pb = *io;
    (*format)->flags |= AVFMT_FLAG_CUSTOM_IO;
    return avformat_open_input(format, nullptr, named, nullptr) >= 0;  // frees *format on failure
}

void CloseDemuxer(AVIOContext** io, AVFormatContext** format) {
    avformat_close_input(format);
    if (*io != nullptr) av_freep(&(*io)->buffer);
    avio_context_free(io);
}

class FfmpegDecoder final : public Decoder {
public:
    ~FfmpegDecoder() override {
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&codec_);
        CloseDemuxer(&io_, &format_);
    }

    bool Open(std::unique_ptr<ByteSource> source, const char* formatName) {
        source_ = std::move(source);
        if (!OpenDemuxer(source_.get(), &io_, &format_, formatName)) return false;
        format_->max_analyze_duration = AV_TIME_BASE / 2;
        if (avformat_find_stream_info(format_, nullptr) < 0) return false;
        const AVCodec* codec = nullptr;
        streamIndex_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (streamIndex_ < 0 || codec == nullptr) return false;
        stream_ = format_->streams[streamIndex_];
        for (unsigned i = 0; i < format_->nb_streams; ++i) {
            if (static_cast<int>(i) != streamIndex_) format_->streams[i]->discard = AVDISCARD_ALL;
        }
        codec_ = avcodec_alloc_context3(codec);
        if (codec_ == nullptr || avcodec_parameters_to_context(codec_, stream_->codecpar) < 0) return false;
        codec_->pkt_timebase = stream_->time_base;
        if (avcodec_open2(codec_, codec, nullptr) < 0) return false;
        channels_ = codec_->ch_layout.nb_channels;
        rate_ = codec_->sample_rate;
        if (channels_ < 1 || channels_ > kMaxChannels || rate_ < 1 || rate_ > kMaxRate) return false;
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (frame_ == nullptr || packet_ == nullptr) return false;

        if (codec_->codec_id == AV_CODEC_ID_MP3) {
            if (auto info = ReadMp3InfoFrame()) {
                length_ = info->DecodedSamples();
                // Time stamps of a VBR stream are estimates: seek by an index.
                wantPacketIndex_ = info->variableBitrate && source_->IsLocal();
            } else if (source_->IsLocal()) {
                if (!ScanPackets(true)) return false;
            }
        }
        // The first frame proves that the bytes decode and fixes the time
        // origin: its first sample is frame 0.
        if (!DecodeFirstFrame()) return false;
        if (length_ < 0) length_ = HeaderLength();
        return true;
    }

    int SampleRate() const override { return rate_; }
    int Channels() const override { return channels_; }
    int64_t LengthFrames() const override { return length_; }
    int64_t PositionFrames() const override { return position_; }
    bool AtEnd() const override { return atEnd_; }
    ByteSource& Source() override { return *source_; }

    int Read(float* out, int maxFrames) override {
        int done = 0;
        while (done < maxFrames) {
            if (frameOffset_ < frameSamples_) {
                int n = std::min(maxFrames - done, frameSamples_ - frameOffset_);
                ConvertFrame(frame_, channels_, frameOffset_, n, out + static_cast<size_t>(done) * channels_);
                frameOffset_ += n;
                done += n;
                position_ += n;
                continue;
            }
            if (atEnd_ || !NextFrame()) break;
        }
        if (atEnd_ && frameOffset_ >= frameSamples_ && position_ != length_) length_ = position_;
        return done;
    }

    bool Seek(int64_t target) override {
        if (target < 0) return false;
        if (target == position_ && !atEnd_) return true;
        // Start a little early: decoders such as MP3 need the preceding
        // frames to rebuild their state; the surplus is decoded and dropped.
        // When the demuxer lands past the target (page-based formats), start
        // further back, at last from the beginning.
        if (wantPacketIndex_ && packetIndex_.empty() && !ScanPackets(false)) wantPacketIndex_ = false;
        if (!packetIndex_.empty()) {
            int result = SeekByIndex(target);
            if (result >= 0) return result == 1;
        }
        // WMA and AAC frames overlap their neighbours: the frames after a
        // seek come out whole from the third on.
        int64_t preroll = codec_->codec_id == AV_CODEC_ID_MP3   ? 2304
                          : codec_->codec_id == AV_CODEC_ID_AAC ? 3 * 1024
                                                                : 3 * int64_t{fixedFrameSamples_};
        const int64_t backoffs[] = {preroll, preroll + rate_, INT64_MAX};
        for (int64_t backoff : backoffs) {
            int64_t from = backoff == INT64_MAX ? 0 : std::max<int64_t>(0, target - backoff);
            int result = SeekFrom(from, target);
            if (result >= 0) return result == 1;
            if (from == 0) break;
        }
        return false;
    }

private:
    // Samples the decoder dropped from the first frame (the encoder delay),
    // told by the first frame's time stamp.
    int64_t StartSkip() const {
        if (firstPacketPts_ == AV_NOPTS_VALUE || origin_ <= firstPacketPts_) return 0;
        return av_rescale_q(origin_ - firstPacketPts_, stream_->time_base, AVRational{1, rate_});
    }

    // Seeks to the byte position of a packet a few before the one holding
    // target and counts samples from there: 1 on success, 0 on failure, -1
    // when the target lies in the last packet (seek by time stamp then).
    int SeekByIndex(int64_t target) {
        constexpr size_t kReservoirPackets = 3;
        constexpr int64_t kReservoirBytes = 2048;
        auto after = std::upper_bound(packetIndex_.begin(), packetIndex_.end(), target + StartSkip(),
                                      [](int64_t t, const PacketEntry& e) { return t < e.firstSample; });
        size_t k = static_cast<size_t>(after - packetIndex_.begin());
        if (k == 0 || k >= packetIndex_.size()) return -1;
        size_t from = k - 1 > kReservoirPackets ? k - 1 - kReservoirPackets : 0;
        // MP3 frames take part of their data from up to 511 bytes before
        // them: start far enough back that every frame near the target is
        // whole.
        while (from > 0 && packetIndex_[k - 1].position - packetIndex_[from].position < kReservoirBytes) --from;
        if (av_seek_frame(format_, streamIndex_, packetIndex_[from].position, AVSEEK_FLAG_BYTE) < 0) return 0;
        avcodec_flush_buffers(codec_);
        atEnd_ = false;
        flushing_ = false;
        frameSamples_ = frameOffset_ = 0;
        // The decoder drops the encoder delay from the first frame: the
        // first frame's time stamp tells how much.
        int64_t next = packetIndex_[from].firstSample - StartSkip();
        int64_t firstPacketSamples = packetIndex_[from + 1].firstSample - packetIndex_[from].firstSample;
        bool first = true;
        while (ReceiveFrame()) {
            // The demuxer may mark samples at the start of the first packet
            // after a seek for dropping; its frame is then the packet's tail.
            if (first && frame_->nb_samples < firstPacketSamples) next += firstPacketSamples - frame_->nb_samples;
            first = false;
            int64_t start = next;
            next = start + frame_->nb_samples;
            if (next > target) {
                frameSamples_ = frame_->nb_samples;
                frameOffset_ = static_cast<int>(target - start);
                position_ = target;
                return 1;
            }
        }
        return 0;
    }

    // Seeks the demuxer to from and decodes forward to target: 1 on success,
    // 0 on failure, -1 when the first frame already lies past target.
    int SeekFrom(int64_t from, int64_t target) {
        // From the start means from the first packet, also where it lies
        // before the time origin (AAC's priming frame): decoding it primes
        // the decoder as on opening.
        int64_t ts = origin_ + av_rescale_q(from, AVRational{1, rate_}, stream_->time_base);
        if (from == 0 && firstPacketPts_ != AV_NOPTS_VALUE) ts = std::min(ts, firstPacketPts_);
        if (av_seek_frame(format_, streamIndex_, ts, AVSEEK_FLAG_BACKWARD) < 0 &&
            av_seek_frame(format_, streamIndex_, origin_, AVSEEK_FLAG_BACKWARD) < 0)
            return 0;
        avcodec_flush_buffers(codec_);
        atEnd_ = false;
        flushing_ = false;
        frameSamples_ = frameOffset_ = 0;
        // Frames without a time stamp continue from the previous one.
        int64_t next = -1;
        while (true) {
            if (!ReceiveFrame()) {
                if (!atEnd_) return 0;
                // The target is the very end of the stream, or beyond it.
                if (next >= 0) length_ = next;
                position_ = next >= 0 ? next : std::max<int64_t>(length_, 0);
                return target == position_ ? 1 : 0;
            }
            int64_t start = FrameStart(next);
            if (next < 0 && start > target && from > 0) return -1;
            next = start + frame_->nb_samples;
            if (next > target) {
                int skip = static_cast<int>(std::max<int64_t>(0, target - start));
                frameSamples_ = frame_->nb_samples;
                frameOffset_ = std::min(skip, frameSamples_);
                position_ = start + frameOffset_;
                return 1;
            }
        }
    }

    int64_t FrameStart(int64_t fallback) const {
        if (frame_->pts == AV_NOPTS_VALUE) return fallback < 0 ? 0 : fallback;
        int64_t start = av_rescale_q(frame_->pts - origin_, stream_->time_base, AVRational{1, rate_});
        // ASF time stamps are whole milliseconds, up to 44 samples off at
        // 44.1 kHz; WMA frames all have the same length, so the true start
        // is the nearest whole number of frames from the origin.
        if (fixedFrameSamples_ > 0) start = (start + fixedFrameSamples_ / 2) / fixedFrameSamples_ * fixedFrameSamples_;
        return start;
    }

    int64_t HeaderLength() const {
        if (stream_->duration != AV_NOPTS_VALUE && stream_->duration > 0) {
            int64_t start = stream_->start_time != AV_NOPTS_VALUE ? stream_->start_time : firstPacketPts_;
            int64_t end = (start == AV_NOPTS_VALUE ? 0 : start) + stream_->duration;
            int64_t frames = av_rescale_q(end - origin_, stream_->time_base, AVRational{1, rate_});
            if (frames > 0) return frames;
        }
        if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0)
            return av_rescale(format_->duration, rate_, AV_TIME_BASE);
        return -1;
    }

    // The frame count of the stream's info frame, read from the bytes before
    // the first frame; the demuxer's position is left as it was.
    std::optional<Mp3InfoFrame> ReadMp3InfoFrame() {
        int64_t saved = source_->Position();
        std::optional<Mp3InfoFrame> info = lib::ReadMp3InfoFrame(*source_);
        source_->SeekTo(saved);
        return info;
    }

    // Sums the durations of every packet, less the samples the demuxer marks
    // for dropping; used where the header gives no frame count.
    // Also notes where each packet starts (byte position and first sample)
    // for frame-exact seeking in streams whose time stamps are estimates.
    // Reads a second demuxer of its own, so that this one keeps its state
    // (such as the samples to drop at the start).
    bool ScanPackets(bool setLength) {
        std::unique_ptr<ByteSource> clone = source_->Clone();
        if (clone == nullptr) return false;
        // Frame headers alone when they follow each other cleanly; else a
        // demuxer pass, which also copes with junk between frames.
        if (auto frames = WalkMp3Frames(*clone)) {
            packetIndex_.clear();
            packetIndex_.reserve(frames->positions.size());
            for (size_t i = 0; i < frames->positions.size(); ++i)
                packetIndex_.push_back({frames->positions[i], static_cast<int64_t>(i) * frames->samplesPerFrame});
            if (setLength) length_ = frames->Samples();
            return true;
        }
        AVIOContext* io = nullptr;
        AVFormatContext* format = nullptr;
        AVPacket* packet = av_packet_alloc();
        int64_t total = 0;
        int64_t skipped = 0;
        std::vector<PacketEntry> index;
        // The frame walk above may have left the clone anywhere.
        if (packet != nullptr && clone->SeekTo(0) && OpenDemuxer(clone.get(), &io, &format) &&
            streamIndex_ < static_cast<int>(format->nb_streams)) {
            AVRational timeBase = format->streams[streamIndex_]->time_base;
            while (av_read_frame(format, packet) >= 0) {
                if (packet->stream_index == streamIndex_) {
                    if (packet->pos >= 0)
                        index.push_back({packet->pos, av_rescale_q(total, timeBase, AVRational{1, rate_})});
                    total += packet->duration;
                    size_t size = 0;
                    const uint8_t* skip = av_packet_get_side_data(packet, AV_PKT_DATA_SKIP_SAMPLES, &size);
                    if (skip != nullptr && size >= 8) skipped += AV_RL32(skip) + AV_RL32(skip + 4);
                }
                av_packet_unref(packet);
            }
            total = av_rescale_q(total, timeBase, AVRational{1, rate_});
        }
        av_packet_free(&packet);
        CloseDemuxer(&io, &format);
        if (total <= 0) return false;
        packetIndex_ = std::move(index);
        if (setLength) length_ = total - skipped;
        return true;
    }

    bool DecodeFirstFrame() {
        if (!ReceiveFrame()) return false;
        origin_ = frame_->pts != AV_NOPTS_VALUE ? frame_->pts : 0;
        frameSamples_ = frame_->nb_samples;
        AVCodecID id = codec_->codec_id;
        if (id == AV_CODEC_ID_WMAV1 || id == AV_CODEC_ID_WMAV2 || id == AV_CODEC_ID_WMAPRO)
            fixedFrameSamples_ = frameSamples_;
        frameOffset_ = 0;
        position_ = 0;
        return true;
    }

    bool NextFrame() {
        if (!ReceiveFrame()) return false;
        frameSamples_ = frame_->nb_samples;
        frameOffset_ = 0;
        return true;
    }

    // Decodes the next frame with samples into frame_; false at the end (then
    // atEnd_ is set) or on a read error.
    bool ReceiveFrame() {
        int failures = 0;
        while (true) {
            int rc = avcodec_receive_frame(codec_, frame_);
            if (rc >= 0) {
                if (frame_->nb_samples > 0 && frame_->ch_layout.nb_channels == channels_) return true;
                continue;
            }
            if (rc == AVERROR_EOF) {
                atEnd_ = true;
                return false;
            }
            if (rc != AVERROR(EAGAIN)) return false;
            if (flushing_) {
                atEnd_ = true;
                return false;
            }
            rc = av_read_frame(format_, packet_);
            if (rc < 0) {
                flushing_ = true;
                avcodec_send_packet(codec_, nullptr);
                continue;
            }
            if (packet_->stream_index != streamIndex_) {
                av_packet_unref(packet_);
                continue;
            }
            if (firstPacketPts_ == AV_NOPTS_VALUE) firstPacketPts_ = packet_->pts;
            rc = avcodec_send_packet(codec_, packet_);
            av_packet_unref(packet_);
            if (rc < 0 && rc != AVERROR(EAGAIN) && ++failures > kMaxLeadingFailures) return false;
        }
    }

    std::unique_ptr<ByteSource> source_;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVStream* stream_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    int streamIndex_ = -1;
    int channels_ = 0;
    int rate_ = 0;
    int64_t origin_ = 0;
    int64_t firstPacketPts_ = AV_NOPTS_VALUE;
    int64_t length_ = -1;
    int fixedFrameSamples_ = 0;  // WMA: every frame's length, for exact frame starts
    struct PacketEntry {
        int64_t position;     // byte position of the packet
        int64_t firstSample;  // its first sample, counted before the start skip
    };
    std::vector<PacketEntry> packetIndex_;
    bool wantPacketIndex_ = false;
    int64_t position_ = 0;
    int frameSamples_ = 0;
    int frameOffset_ = 0;
    bool atEnd_ = false;
    bool flushing_ = false;
};

}  // namespace

// Largest single allocation FFmpeg may make: far above any packet, frame or
// embedded picture of a real song.
constexpr size_t kMaxFfmpegAllocation = 256u << 20;

namespace {

void SetUpFfmpeg() {
    // Damaged input is reported through results; FFmpeg's messages about it
    // go to the diagnostics log.
    // FFmpeg trusts chunk sizes it reads from the file when it allocates
    // (a RIFF INFO item claiming 1.6 GB gets 1.6 GB before the read fails),
    // so no single allocation of its may exceed what any real file needs.
    static std::once_flag setup;
    std::call_once(setup, [] {
        InstallFfmpegLog();
        av_max_alloc(kMaxFfmpegAllocation);
    });
}

}  // namespace

std::unique_ptr<Decoder> Decoder::Open(std::unique_ptr<ByteSource> source, const char* formatName) {
    if (source == nullptr) return nullptr;
    SetUpFfmpeg();
    auto decoder = std::make_unique<FfmpegDecoder>();
    if (!decoder->Open(std::move(source), formatName)) return nullptr;
    return decoder;
}

std::optional<HeaderLength> ReadHeaderLength(ByteSource& source, const char* formatName) {
    SetUpFfmpeg();
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    std::optional<HeaderLength> length;
    if (OpenDemuxer(&source, &io, &format, formatName)) {
        int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (index >= 0) {
            const AVStream* stream = format->streams[index];
            int rate = stream->codecpar->sample_rate;
            if (rate > 0 && rate <= kMaxRate && stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
                length = HeaderLength{av_rescale_q(stream->duration, stream->time_base, AVRational{1, rate}), rate};
        }
    }
    CloseDemuxer(&io, &format);
    return length;
}

}  // namespace audio::lib
