// Test files of the FLAC, Ogg, WMA, M4A and APE readers and writers, built
// once per test program by make_format_fixtures.py, and the independent
// programs our results are checked against.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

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

// Packet checksums of the audio stream (times, sizes, checksums; no side
// data, which carries the codec headers and so the tags of Ogg files):
// equal before and after a tag write when the audio was not touched.
std::string AudioChecksums(const std::string& path);

// True when `ffprobe -v error` reports nothing for the file.
bool FfprobeAccepts(const std::string& path);

// Checks the fields TagLib also reads (title, artist, album, genre, track,
// sample rate, length) against TagLib's view of the file.
void ExpectSameAsTaglib(const media::TagFields& fields, const std::string& path);

// Single-quoted for the shell.
std::string ShellQuote(const std::string& text);

}  // namespace media::test
