// Test files of the FLAC, Ogg, WMA, M4A and APE readers and writers, built
// once per test program by make_format_fixtures.py (the MP3 files by
// make_mp3_fixtures.py), the independent programs our results are checked
// against, and the tag editor's save.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "TestFiles.h"
#include "media/TagFields.h"

namespace media::test {

// Folder holding the generated files (tagged.flac, tagged.ogg, ...).
const std::string& FormatFixtureDir();

// Path of one generated file.
std::string FormatFixture(const std::string& name);

// A private copy of a generated file in `dir`, for writers to change.
std::string CopyFixture(const TempDir& dir, const std::string& name);

// Runs a shell command; its standard output, and its exit status in *status.
std::string RunCommand(const std::string& command, int* status = nullptr);

// What mutagen reads from the file (see mutagen_tags.py); pass "apev2" to
// read only the APEv2 tag. Null where mutagen refuses the file; a missing
// mutagen fails the test.
nlohmann::json MutagenTags(const std::string& path, const std::string& mode = "");

// What mutagen reads from an MP3 file (see mp3_oracle.py). `options`:
// "--no-v1" leaves the ID3v1 tag out; "--save-v23 TITLE" (shell-quoted)
// first saves the tag as mutagen converts it for 2.3, with that title. A
// missing mutagen fails the test.
nlohmann::json MutagenMp3(const std::string& path, const std::string& options = "");

// The frames id3lib lists for the file's ID3v2 tag, one line each, sorted;
// a missing id3v2 program fails the test.
std::vector<std::string> Id3libFrames(const std::string& path);

// Packet checksums of the audio stream (times, sizes, checksums; no side
// data, which carries the codec headers and so the tags of Ogg files):
// equal before and after a tag write when the audio was not touched.
std::string AudioChecksums(const std::string& path);

// True when `ffprobe -v error` reports nothing for the file.
bool FfprobeAccepts(const std::string& path);

// Checks the fields TagLib also reads (title, artist, album, genre, track,
// sample rate, length) against TagLib's view of the file.
void ExpectSameAsTaglib(const media::TagFields& fields, const std::string& path);

// Expects the value under `keys` (such as {"tags", "ALBUM"}) in `after` as
// it is in `before`; fails where `before` has no value there, or an empty
// one, so that a value missing on both sides does not pass for one kept.
void ExpectKept(const nlohmann::json& before, const nlohmann::json& after, const std::vector<std::string>& keys);

// Saves the fields as the tag editor does (SaveShownFields), `changes`
// over what the file shows (`read`).
void SaveAsEditor(const std::string& path,
                  const std::vector<std::pair<std::string media::TagFields::*, std::string>>& changes,
                  const media::TagFields& read);

// Single-quoted for the shell.
std::string ShellQuote(const std::string& text);

}  // namespace media::test
