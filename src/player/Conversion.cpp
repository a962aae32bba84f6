#include "player/Conversion.h"

#include "audio/lib/Probe.h"
#include "base/Strings.h"
#include "media/Mp4Tags.h"
#include "media/TagDispatch.h"
#include "media/TagFields.h"
#include "media/TagText.h"
#include "player/SongNames.h"

#include <cmath>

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
    result.duration = FormatPlayTime(audio::lib::ProbeLengthSeconds(job.path));
    return result;
}

void RunConversion(const std::vector<ConversionJob>& jobs, const BatchSink& deliver,
                   const std::function<bool()>& stopRequested, BatchPolicy policy)
{
    using Clock = std::chrono::steady_clock;
    std::vector<ConversionResult> batch;
    auto lastDelivery = Clock::now();
    for (const ConversionJob& job : jobs) {
        if (stopRequested && stopRequested())
            break;
        batch.push_back(ConvertEntry(job));
        const auto now = Clock::now();
        if (batch.size() >= policy.maxBatch || now - lastDelivery >= policy.interval) {
            deliver(std::move(batch), false);
            batch.clear();
            lastDelivery = now;
        }
    }
    deliver(std::move(batch), true);
}

}  // namespace player
