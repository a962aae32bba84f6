/*
 * Routes FFmpeg's log messages into the program's log. LogCallback maps the FFmpeg level to a log
 * level, drops the message when that level is disabled, and formats the rest with the speaking
 * object's prefix. InstallFfmpegLog registers the callback once per process, guarded by
 * std::call_once.
 */
#include "audio/lib/FfmpegLog.h"

#include "base/Log.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <mutex>

namespace audio::lib {
namespace {

// Lower FFmpeg levels are more severe, so the first test also catches fatal and panic messages.
base::log::Level LevelOf(int ffmpegLevel) {
    if (ffmpegLevel <= AV_LOG_ERROR) return base::log::Level::Error;
    if (ffmpegLevel <= AV_LOG_WARNING) return base::log::Level::Warning;
    if (ffmpegLevel <= AV_LOG_INFO) return base::log::Level::Info;
    return base::log::Level::Debug;
}

void LogCallback(void* object, int ffmpegLevel, const char* format, va_list args) {
    const base::log::Level level = LevelOf(ffmpegLevel);
    if (!base::log::Enabled(level)) return;
    // "[mp3float @ 0x…] message", with the name of the object that spoke.
    char line[1024];
    int printPrefix = 1;
    // A line longer than the 1024-byte buffer is cut short; a formatting failure drops the
    // message.
    if (av_log_format_line2(object, ffmpegLevel, format, args, line, sizeof line, &printPrefix) < 0) return;
    base::log::Write(level, "ffmpeg", line);
}

}  // namespace

void InstallFfmpegLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(LogCallback); });
}

}  // namespace audio::lib
