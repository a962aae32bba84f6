// Which files the play list takes, and the scan of a folder for them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace player {

// The open-dialog filter as the program shows it in its messages:
// description, "|", the patterns joined by ";", a closing "|".
inline constexpr std::string_view kAudioFileFilter =
    "支持的音频文件|*.mp3;*.wma;*.ape;*.ogg;*.flac;*.wav;*.mp4;*.m4a;*.mid;*.mpc;*.wave;*.cd;*.rm;*.tta;*.aiff;*.au|";

// The sixteen patterns of the folder scan, in scan order.
const std::vector<std::string>& AudioFilePatterns();

// True when the file's extension is one of the sixteen, in any letter case.
bool IsSupportedAudioFile(std::string_view path);

// The text of the message for an unsupported dropped file.
std::string UnsupportedFormatMessage(std::string_view path);

// Full paths of the audio files in `folder` and, depth-first, in its
// sub-folders: a folder's own files first, grouped by pattern in the order
// of AudioFilePatterns and sorted by name within a pattern, then each
// sub-folder in name order. A folder reached twice (a symbolic link back up
// the tree) is scanned once. Paths that the play-list file could not store
// (a line break in the name) are left out.
std::vector<std::string> ScanFolderForAudio(const std::string& folder);

}  // namespace player
