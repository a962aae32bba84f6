/*
 * Builds the generated format files once and runs outside programs through the shell, turning
 * their output into values the tests compare. RunCommand is the one route to a child process:
 * callers quote arguments with ShellQuote and get back standard output and the exit status.
 * FormatFixtureDir keeps the folder path in a function-local static after building it under a file
 * lock, and FormatFixture and CopyFixture hand out paths inside it. The checking helpers add a
 * test failure when their tool is missing or yields nothing, so a comparison cannot pass on empty
 * results.
 */
#include "FormatFixtures.h"

#include <gtest/gtest.h>

#include "TaglibView.h"
#include "media/TagSave.h"
#include "media/TagText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

// The script that builds the files; a test program may name another one.
#ifndef ZARVO_FORMAT_FIXTURE_SCRIPT
#define ZARVO_FORMAT_FIXTURE_SCRIPT ZARVO_SOURCE_DIR "/tests/media/make_format_fixtures.py"
#endif

namespace media::test {

// Inside single quotes the shell takes every byte literally, so only the quote itself needs care:
// it becomes '\'' (close, escaped quote, reopen), e.g. it's gives 'it'\''s'.
std::string ShellQuote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string RunCommand(const std::string& command, int* status) {
    // popen runs the command through /bin/sh and hands back only its standard output; standard
    // error reaches this process's own unless the command redirects it, as several callers do with
    // 2>&1.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("popen failed: " + command);
    std::string out;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    int rc = ::pclose(pipe);
    // A child killed by a signal has no exit code and reports -1.
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

// Every test runs in its own process, so the files are built once into a
// folder of the build tree, under a lock, and rebuilt when the script
// changes.
const std::string& FormatFixtureDir() {
    // The lambda runs once per process; if it throws, the static stays unset and the next call
    // tries again.
    static const std::string dir = [] {
        namespace fs = std::filesystem;
        const std::string root = ZARVO_FORMAT_FIXTURE_CACHE;
        const std::string script = ZARVO_FORMAT_FIXTURE_SCRIPT;
        fs::create_directories(fs::path(root).parent_path());
        // The lock file sits beside the folder, not in it, because the folder is removed and
        // replaced; O_CLOEXEC keeps the descriptor out of the Python child.
        int lock = ::open((root + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // Other test processes block here until the builder is done, then find the stamp and skip
        // the build.
        if (lock < 0 || ::flock(lock, LOCK_EX) != 0) throw std::runtime_error("cannot lock the fixture folder");
        const fs::path stamp = fs::path(root) / "done";
        std::error_code ec;
        // A missing stamp means no build yet or one cut short, since the stamp is written last; an
        // older stamp means the script has changed since.
        if (!fs::exists(stamp) || fs::last_write_time(stamp) < fs::last_write_time(script)) {
            fs::remove_all(root, ec);
            int status = 0;
            // The script writes into root.new and its output goes to standard error, so it shows
            // in the test log instead of being collected and dropped.
            RunCommand("/usr/bin/python3 " + ShellQuote(script) + " " + ShellQuote(root + ".new") + " >&2", &status);
            if (status != 0) throw std::runtime_error(script + " failed");
            // The folder appears under its final name only after the script has succeeded.
            fs::rename(root + ".new", root);
            WriteFile(stamp.string(), "");
        }
        ::close(lock);
        return root;
    }();
    return dir;
}

std::string FormatFixture(const std::string& name) { return FormatFixtureDir() + "/" + name; }

std::string CopyFixture(const TempDir& dir, const std::string& name) {
    const std::string target = dir.File(name);
    std::filesystem::copy_file(FormatFixtureDir() + "/" + name, target,
                               std::filesystem::copy_options::overwrite_existing);
    return target;
}

nlohmann::json MutagenTags(const std::string& path, const std::string& mode) {
    int status = 0;
    std::string out = RunCommand(
        "/usr/bin/python3 " ZARVO_SOURCE_DIR "/tests/media/mutagen_tags.py " + ShellQuote(path) + " " + mode, &status);
    if (status != 0) {
        // mutagen refuses some files; a missing mutagen must not pass for
        // a refusal, or the comparisons would pass without being made.
        static const bool available = [] {
            int found = 0;
            RunCommand("/usr/bin/python3 -c 'import mutagen' 2>/dev/null", &found);
            return found == 0;
        }();
        if (!available) ADD_FAILURE() << "mutagen (python3-mutagen for /usr/bin/python3) is needed to check " << path;
        return nullptr;
    }
    // With exceptions off, output that does not parse becomes a discarded value instead of
    // throwing, and callers' is_object checks then fail.
    return nlohmann::json::parse(out, nullptr, false);
}

nlohmann::json MutagenMp3(const std::string& path, const std::string& options) {
    int status = 0;
    const std::string out = RunCommand(
        "/usr/bin/python3 " ZARVO_SOURCE_DIR "/tests/media/mp3_oracle.py " + ShellQuote(path) + " " + options, &status);
    // Unlike MutagenTags, any failing run is a test failure here.
    EXPECT_EQ(status, 0) << path << ": mutagen (python3-mutagen for /usr/bin/python3) is needed";
    return nlohmann::json::parse(out, nullptr, false);
}

std::vector<std::string> Id3libFrames(const std::string& path) {
    int status = 0;
    const std::string out = RunCommand("id3v2 -l " + ShellQuote(path) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << "id3v2 (id3lib) is needed: " << out;
    // Drops everything before the tag listing; when the header is missing, min clamps to the size
    // and no frames are found.
    std::istringstream lines(out.substr(std::min(out.find("id3v2 tag info"), out.size())));
    std::vector<std::string> frames;
    for (std::string line; std::getline(lines, line);) {
        // A frame line starts with a four-character ID of capitals or digits followed by " (".
        if (line.size() > 6 && line[4] == ' ' && line[5] == '(' &&
            std::all_of(line.begin(), line.begin() + 4, [](char ch) { return std::isupper(ch) || std::isdigit(ch); }))
            frames.push_back(line);
    }
    // Sorted so two files compare equal whatever order id3lib lists their frames in.
    std::sort(frames.begin(), frames.end());
    return frames;
}

std::string AudioChecksums(const std::string& path) {
    int status = 0;
    std::string out =
        RunCommand("ffmpeg -v error -i " + ShellQuote(path) + " -map 0:a -c copy -f framemd5 - 2>&1", &status);
    std::istringstream lines(out);
    std::string line, kept;
    int packets = 0;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        // Only lines with at least six comma-separated columns count as packets.
        if (std::isdigit(static_cast<unsigned char>(line[0])) && std::count(line.begin(), line.end(), ',') >= 5)
            ++packets;
        // Stream, times, size and checksum; side data (such as the
        // codec headers that carry the tags) is left out.
        size_t cut = 0;
        // Leaves cut on the sixth comma, e.g. "a,b,c,d,e,f,g" keeps "a,b,c,d,e,f"; with fewer
        // commas, cut becomes npos and the whole line is kept.
        for (int column = 0; column < 6 && cut != std::string::npos; ++column)
            cut = line.find(',', cut == 0 ? 0 : cut + 1);
        kept += line.substr(0, cut) + "\n";
    }
    // Every caller compares two of these: without packets (no ffmpeg, or
    // a file it cannot read) the comparison would pass on nothing.
    if (status != 0 || packets == 0) ADD_FAILURE() << "ffmpeg gave no audio packets for " << path << ":\n" << out;
    return kept;
}

bool FfprobeAccepts(const std::string& path) {
    int status = 0;
    std::string out = RunCommand("ffprobe -v error " + ShellQuote(path) + " 2>&1", &status);
    // With -v error ffprobe prints only problems, so any output counts as a refusal even when the
    // exit status is 0.
    return status == 0 && out.empty();
}

void ExpectKept(const nlohmann::json& before, const nlohmann::json& after, const std::vector<std::string>& keys) {
    nlohmann::json::json_pointer at;
    // Builds a JSON pointer, e.g. {"tags", "ALBUM"} gives "/tags/ALBUM".
    for (const std::string& key : keys) at /= key;
    const std::string pointer = at.to_string();
    // nlohmann's empty() is true only for null and for an empty array or object, so an empty
    // string still counts as a held value.
    const bool held = before.is_object() && before.contains(at) && !before.at(at).is_null() && !before.at(at).empty();
    EXPECT_TRUE(held) << pointer << ": no value before, so nothing to keep";
    if (!held) return;
    // ASSERT leaves only this function, and the caller goes on.
    ASSERT_TRUE(after.is_object() && after.contains(at)) << pointer << " is gone";
    EXPECT_EQ(after.at(at), before.at(at)) << pointer;
}

void SaveAsEditor(const std::string& path,
                  const std::vector<std::pair<std::string media::TagFields::*, std::string>>& changes,
                  const media::TagFields& read) {
    media::TagFields shown = read;
    // Changes are applied through member pointers to a copy, so the saver gets both what was read
    // and what is shown and can tell which fields changed.
    for (const auto& [field, value] : changes) shown.*field = value;
    // The save type is chosen from the path.
    const media::TagSaveType* type = media::FindTagSaveType(path);
    ASSERT_NE(type, nullptr) << path;
    ASSERT_TRUE(media::SaveShownFields(path, *type, read, shown)) << path;
}

void ExpectSameAsTaglib(const media::TagFields& f, const std::string& path) {
    const TaglibView taglib = ReadAnyWithTaglib(path);
    ASSERT_TRUE(taglib.valid) << path;
    // Callers hand tagged files: empty on both sides is a lost value.
    EXPECT_FALSE(f.Title.empty() || f.Artist.empty() || f.Album.empty()) << path;
    EXPECT_EQ(f.Title, taglib.title);
    EXPECT_EQ(f.Artist, taglib.artist);
    EXPECT_EQ(f.Album, taglib.album);
    EXPECT_EQ(f.Genre, taglib.genre);
    // Track is compared with TagLib's number printed plainly, so "7" matches but "07" or "7/12"
    // does not.
    EXPECT_EQ(f.Track, std::to_string(taglib.track));
    EXPECT_EQ(f.Duration, FormatMinutesSeconds(taglib.seconds));
}

}  // namespace media::test
