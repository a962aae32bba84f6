// FFmpeg's own messages (damaged frames, unknown streams, codec errors) go
// to the diagnostics log instead of the console, so they are seen only when
// the log is enabled.
#pragma once

namespace audio::lib {

// Installs the log callback once; later calls do nothing.
void InstallFfmpegLog();

}  // namespace audio::lib
