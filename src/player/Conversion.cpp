#include "player/Conversion.h"

#include "audio/lib/Probe.h"
#include "base/Strings.h"
#include "media/Mp4Tags.h"
#include "media/TagDispatch.h"
#include "media/TagFields.h"
#include "media/TagText.h"
#include "player/SongNames.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace player {

std::string FormatPlayTime(double seconds) {
    if (!(seconds >= 0)) return {};
    return media::FormatMinutesSeconds(static_cast<long long>(std::floor(seconds)));
}

media::TagFields ReadSongTags(const std::string& path) {
    media::TagFields tags;
    if (base::ToLowerAscii(base::RightText(path, 3)) == "m4a")
        media::ReadMp4Tags(path, &tags);
    else
        media::ReadTagsByExtension(path, tags);
    return tags;
}

ConversionResult ConvertEntry(const ConversionJob& job) {
    const media::TagFields tags = ReadSongTags(job.path);
    ConversionResult result;
    result.rowId = job.rowId;
    result.namedAt = job.namedAt;
    result.name = ConvertedDisplayName(tags, job.currentName);
    // FLAC, Ogg, APE and WMA headers give the exact sample count, which is
    // what decoding would find; other files are measured by the decoder.
    const std::string extension = base::ToLowerAscii(media::GetPathPart(job.path, media::PathPart::Extension));
    const bool exactHeader = extension == "flac" || extension == "fla" || extension == "ogg" || extension == "oga" ||
                             extension == "ape" || extension == "wma";
    if (exactHeader && !tags.Duration.empty())
        result.duration = tags.Duration;
    else
        result.duration = FormatPlayTime(audio::lib::ProbeLengthSeconds(job.path));
    return result;
}

void RunConversion(const std::vector<ConversionJob>& jobs, const BatchSink& deliver,
                   const std::function<bool()>& stopRequested, BatchPolicy policy) {
    using Clock = std::chrono::steady_clock;
    unsigned threads = policy.threads;
    if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    // The stop question comes in small groups, so that a stop is seen soon.
    const size_t group = threads == 1 ? 1 : threads * 4;
    const size_t maxBatch = std::max<size_t>(policy.maxBatch, 1);

    // The helpers are started once for the whole run (a start per group cost
    // more than reading the files); they and this thread take the next job
    // in turn, and this thread hands the results on in job order.
    std::vector<ConversionResult> results(jobs.size());
    std::vector<char> done(jobs.size(), 0);
    std::atomic<size_t> next{0};
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::condition_variable finishedOne;
    auto convertNext = [&] {
        const size_t i = next.fetch_add(1);
        if (i >= jobs.size()) return false;
        results[i] = ConvertEntry(jobs[i]);
        {
            std::lock_guard lock(mutex);
            done[i] = 1;
        }
        finishedOne.notify_all();
        return true;
    };
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < std::min<size_t>(threads, jobs.size()); ++t)
        helpers.emplace_back([&] {
            while (!stopping.load() && convertNext()) {}
        });

    std::vector<ConversionResult> batch;
    auto lastDelivery = Clock::now();
    auto handOn = [&] {
        deliver(std::move(batch), false);
        batch.clear();
        lastDelivery = Clock::now();
    };
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (i % group == 0 && stopRequested && stopRequested()) break;
        while (true) {
            {
                std::unique_lock lock(mutex);
                if (done[i]) break;
                if (next.load() >= jobs.size()) {
                    finishedOne.wait(lock, [&] { return done[i] != 0; });
                    break;
                }
            }
            convertNext();
        }
        batch.push_back(std::move(results[i]));
        if (batch.size() >= maxBatch || Clock::now() - lastDelivery >= policy.interval) handOn();
    }
    stopping.store(true);
    for (std::thread& helper : helpers) helper.join();
    deliver(std::move(batch), true);
}

}  // namespace player
