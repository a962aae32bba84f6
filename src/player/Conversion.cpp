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
#include <thread>

namespace player {

std::string FormatPlayTime(double seconds)
{
    if (!(seconds >= 0))
        return {};
    return media::FormatMinutesSeconds(static_cast<long long>(std::floor(seconds)));
}

ConversionResult ConvertEntry(const ConversionJob& job)
{
    media::TagFields tags;
    // M4A metadata has its own reader; every other type goes by extension.
    if (base::ToLowerAscii(base::RightText(job.path, 3)) == "m4a")
        media::ReadMp4Tags(job.path, &tags);
    else
        media::ReadTagsByExtension(job.path, tags);
    ConversionResult result;
    result.rowId = job.rowId;
    result.name = ConvertedDisplayName(tags, job.currentName);
    // FLAC, Ogg, APE and WMA headers give the exact sample count, which is
    // what decoding would find; other files are measured by the decoder.
    const std::string extension = base::ToLowerAscii(media::GetPathPart(job.path, media::PathPart::Extension));
    const bool exactHeader = extension == "flac" || extension == "fla" || extension == "ogg" ||
                             extension == "oga" || extension == "ape" || extension == "wma";
    if (exactHeader && !tags.Duration.empty())
        result.duration = tags.Duration;
    else
        result.duration = FormatPlayTime(audio::lib::ProbeLengthSeconds(job.path));
    return result;
}

void RunConversion(const std::vector<ConversionJob>& jobs, const BatchSink& deliver,
                   const std::function<bool()>& stopRequested, BatchPolicy policy)
{
    using Clock = std::chrono::steady_clock;
    unsigned threads = policy.threads;
    if (threads == 0)
        threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    // Small groups, so that a stop is seen soon and results flow steadily.
    const size_t group = threads == 1 ? 1 : threads * 4;
    const size_t maxBatch = std::max<size_t>(policy.maxBatch, 1);

    std::vector<ConversionResult> batch;
    auto lastDelivery = Clock::now();
    for (size_t first = 0; first < jobs.size(); first += group) {
        if (stopRequested && stopRequested())
            break;
        const size_t count = std::min(group, jobs.size() - first);
        std::vector<ConversionResult> results(count);
        std::atomic<size_t> next{0};
        auto work = [&] {
            for (size_t i; (i = next.fetch_add(1)) < count;)
                results[i] = ConvertEntry(jobs[first + i]);
        };
        std::vector<std::thread> helpers;
        for (unsigned t = 1; t < std::min<size_t>(threads, count); ++t)
            helpers.emplace_back(work);
        work();
        for (std::thread& helper : helpers)
            helper.join();

        for (ConversionResult& r : results) {
            batch.push_back(std::move(r));
            if (batch.size() >= maxBatch) {
                deliver(std::move(batch), false);
                batch.clear();
                lastDelivery = Clock::now();
            }
        }
        if (!batch.empty() && Clock::now() - lastDelivery >= policy.interval) {
            deliver(std::move(batch), false);
            batch.clear();
            lastDelivery = Clock::now();
        }
    }
    deliver(std::move(batch), true);
}

}  // namespace player
