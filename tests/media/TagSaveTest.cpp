#include "media/TagSave.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "FormatFixtures.h"
#include "base/Log.h"
#include "media/ByteOrder.h"
#include "media/TagDispatch.h"
#include "media/TagText.h"

namespace media {
namespace {

using nlohmann::json;

// Saves the file the way the tag editor does: everything shown as read,
// with one field changed.
void SaveChanged(const std::string& path, std::string TagFields::*field, const std::string& value) {
    const TagSaveType* type = FindTagSaveType(path);
    ASSERT_NE(type, nullptr) << path;
    TagFields read;
    ASSERT_TRUE(ReadTagsByExtension(path, read)) << path;
    TagFields shown = read;
    shown.*field = value;
    ASSERT_TRUE(WriteSavedRecord(path, *type, SavedRecord(path, *type, read, shown))) << path;
}

// The audio a save must leave alone: ffmpeg's packet checksums; for the
// hand-made APE files, which FFmpeg cannot decode whole, the bytes before
// the APEv2 tag.
std::string AudioSums(const std::string& path) {
    if (!path.ends_with(".ape")) return test::AudioChecksums(path);
    const std::string bytes = test::ReadFile(path);
    if (bytes.size() < 32 || bytes.compare(bytes.size() - 32, 8, "APETAGEX") != 0) return bytes;
    const size_t tagSize = Le32(bytes, bytes.size() - 20) + 32;  // with its header
    return tagSize <= bytes.size() ? bytes.substr(0, bytes.size() - tagSize) : "";
}

// Whether the save the tag editor makes with one field changed succeeded.
bool TrySave(const std::string& path, std::string TagFields::*field, const std::string& value) {
    const TagSaveType* type = FindTagSaveType(path);
    TagFields read;
    if (type == nullptr || !ReadTagsByExtension(path, read)) return false;
    TagFields shown = read;
    shown.*field = value;
    return WriteSavedRecord(path, *type, SavedRecord(path, *type, read, shown));
}

// UTF-16LE of `text` whose first character is a lone surrogate instead,
// as the undecodable fixtures hold it.
std::string LoneSurrogateFirst(const std::string& text) {
    std::string wide = TextToWide(text).substr(2);
    wide.resize(wide.size() - 2);
    return std::string("\0\xD8", 2) + wide;
}

// mutagen's values without the title, whatever case its key has. mutagen
// names a Vorbis comment without "=" by its place in the list, which a
// save may change: the names lose the number.
json WithoutTitle(const json& tags) {
    json out = json::object();
    for (const auto& [key, values] : tags.items()) {
        if (key == "TITLE" || key == "Title") continue;
        const std::string name = key.starts_with("UNKNOWN") ? "UNKNOWN" : key;
        for (const json& v : values) out[name].push_back(v);
    }
    return out;
}

// Files as this program and other taggers write them, FLAC, Ogg, WMA and
// APE: a title save keeps every other value, every picture and the audio
// that were there before, as mutagen sees them, and every stored byte of
// the fields it leaves alone.
TEST(TagSave, TitleSaveKeepsEverythingElse) {
    struct Case {
        const char* file;
        std::string stored;             // bytes of an untouched field that stay as they are
        const char* audioOf = nullptr;  // the file the audio came from, when FFmpeg cannot read this one
        json gained = json::object();   // values mutagen did not see before (it reads one comment block)
        bool mutagenRefuses = false;    // mutagen cannot read the file (text it cannot decode)
    };
    const Case cases[] = {
        {"tagged.flac", ""},
        {"bare.flac", ""},
        {"mono.flac", ""},
        {"multi.flac", ""},
        // The comment block's length is shorter than its comments.
        {"shortblock.flac", "COMMENT=comment=with equals", "bare.flac"},
        // Empty, repeated, undecodable comments, two comment blocks.
        {"odd.flac", "ALBUM=\xff\xfe bad", nullptr, {{"URL", {"http://example.com/second"}}, {"CUSTOM", {"kept"}}}},
        {"tagged.ogg", ""},
        {"small.ogg", ""},
        {"mono.ogg", ""},
        {"multi.ogg", ""},
        {"odd.ogg", "ALBUM=\xff\xfe bad"},
        {"tagged.wma", ""},
        {"small.wma", ""},
        {"multi.wma", ""},
        // A rating, bytes after a text's NUL, a year stored as bytes.
        {"odd.wma", TextToWide("A").substr(0, 2) + std::string(2, '\0') + TextToWide("junk").substr(0, 8)},
        {"tagged.ape", ""},
        {"bare.ape", ""},
        {"old.ape", ""},
        {"multi.ape", ""},
        {"odd.ape", std::string("\x08\0\0\0\x02\0\0\0Lyrics\0\x01\x02", 17)},
        {"undecodable.ape", std::string("Album\0\xff\xfe bad", 12), nullptr, {}, true},
        // Lone surrogates in the content description and in attributes.
        {"undecodable.wma", LoneSurrogateFirst("AAAA"), nullptr, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        test::TempDir dir;
        const std::string path = test::CopyFixture(dir, c.file);
        const std::string audio = AudioSums(c.audioOf ? test::FormatFixture(c.audioOf) : path);
        const json before = test::MutagenTags(path);
        EXPECT_TRUE(TrySave(path, &TagFields::Title, "新标题"));

        TagFields back;
        EXPECT_TRUE(ReadTagsByExtension(path, back));
        EXPECT_EQ(back.Title, "新标题");
        const json after = test::MutagenTags(path);
        // A file mutagen cannot read compares nothing: only those named.
        EXPECT_EQ(before.is_null(), c.mutagenRefuses);
        if (before.is_object() && after.is_object()) {
            json expected = WithoutTitle(before["tags"]);
            expected.update(c.gained);
            EXPECT_EQ(WithoutTitle(after["tags"]), expected);
            EXPECT_EQ(after["picture_sha1"], before["picture_sha1"]);
            if (before.contains("vendor")) {
                EXPECT_EQ(after["vendor"], before["vendor"]);
            }
        } else {
            EXPECT_EQ(after.is_null(), before.is_null());  // mutagen refuses such files
        }
        EXPECT_EQ(AudioSums(path), audio);
        if (!c.stored.empty()) {
            EXPECT_NE(test::ReadFile(path).find(c.stored), std::string::npos);
        }
    }
}

// Values whose bytes are not valid in their encoding show empty, and a
// list shows its decodable values only; a title save keeps their bytes.
TEST(TagSave, UndecodableValuesShowEmptyAndKeepTheirBytes) {
    struct Case {
        const char* file;
        std::string TagFields::*field;
        const char* shown;
        std::string stored;
    };
    const Case cases[] = {
        {"odd.flac", &TagFields::Album, "", "ALBUM=\xff\xfe bad"},
        {"odd.flac", &TagFields::Genre, "G2", "GENRE=\xc3("},  // after GENRE=G2
        {"odd.ogg", &TagFields::Album, "", "ALBUM=\xff\xfe bad"},
        {"undecodable.ape", &TagFields::Album, "", std::string("Album\0\xff\xfe bad", 12)},
        {"undecodable.ape", &TagFields::Artist, "A2", std::string("Artist\0\xc3(\0A2", 12)},  // a NUL-separated list
        {"undecodable.wma", &TagFields::Artist, "", LoneSurrogateFirst("AAAA")},
        {"undecodable.wma", &TagFields::Album, "", LoneSurrogateFirst("BBBB")},
        {"undecodable.wma", &TagFields::Genre, "G1", LoneSurrogateFirst("CCCC")},  // after G1
        {"undecodable.wma", &TagFields::Lyrics, "",
         std::string("\xFD\xFF") + LoneSurrogateFirst("DDD")},  // U+FFFD first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + (" " + c.stored));
        test::TempDir dir;
        const std::string path = test::CopyFixture(dir, c.file);
        TagFields read;
        ASSERT_TRUE(ReadTagsByExtension(path, read));
        EXPECT_EQ(read.*c.field, c.shown);
        EXPECT_TRUE(TrySave(path, &TagFields::Title, "新标题"));
        EXPECT_NE(test::ReadFile(path).find(c.stored), std::string::npos);
        TagFields back;
        ASSERT_TRUE(ReadTagsByExtension(path, back));
        EXPECT_EQ(back.*c.field, c.shown);
        EXPECT_EQ(back.Title, "新标题");
    }
}

// A writer that meets what it cannot carry over leaves the file as it is,
// reports the failure and logs why.
TEST(TagSave, RefusedSaveLeavesFileIdentical) {
    struct Case {
        const char* file;
        const char* saveAs;
        std::function<void(std::string&)> spoil;
    };
    auto at = [](std::string& bytes, const std::string& what) {
        const size_t p = bytes.find(what);
        EXPECT_NE(p, std::string::npos) << what;
        return p == std::string::npos ? 0 : p;
    };
    const Case cases[] = {
        // A comment count beyond what the block and the file hold.
        {"odd.flac", "odd.flac", [&](std::string& b) { SetLe32(b, at(b, "odd vendor") + 10, 0x7FFFFFFF); }},
        {"tagged.ogg", "tagged.ogg",
         [&](std::string& b) {
             const size_t vendor = at(b, "\x03vorbis") + 7;
             SetLe32(b, vendor + 4 + Le32(b, vendor), 0x7FFFFFFF);
         }},
        // Not Vorbis.
        {"voice.opus", "voice.ogg", [](std::string&) {}},
        // Bytes after the counted items that may be items.
        {"tagged.ape", "tagged.ape", [](std::string& b) { SetLe32(b, b.size() - 16, Le32(b, b.size() - 16) - 1); }},
        // A header extension whose stated size disagrees with its objects.
        {"tagged.wma", "tagged.wma",
         [&](std::string& b) {
             const size_t extension = at(b, std::string("\xB5\x03\xBF\x5F\x2E\xA9\xCF\x11", 8));
             SetLe32(b, extension + 24 + 18, Le32(b, extension + 24 + 18) + 1);
         }},
    };
    ::setenv("ZARVO_LOG", "warning", 1);
    base::log::ReadEnvironment();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        test::TempDir dir;
        std::string bytes = test::ReadFile(test::FormatFixture(c.file));
        c.spoil(bytes);
        const std::string path = dir.File(c.saveAs);
        test::WriteFile(path, bytes);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(TrySave(path, &TagFields::Title, "新标题"));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("not saving " + path + ": "), std::string::npos);
        EXPECT_EQ(test::ReadFile(path), bytes);
    }
    ::unsetenv("ZARVO_LOG");
    base::log::ReadEnvironment();
}

// A field the editor hands back unchanged keeps every value of its list;
// a changed field replaces them. The audio is never touched.
TEST(TagSave, ListsOfValuesSurviveUnchangedFields) {
    struct Case {
        const char* file;
        const char* titleKey;  // as mutagen names them
        const char* key;
        json kept;  // mutagen's values after the title alone was edited
        std::string TagFields::*listField;
    };
    const Case cases[] = {
        {"multi.flac", "TITLE", "ARTIST", {"A1", "A2"}, &TagFields::Artist},
        {"multi.ogg", "TITLE", "ARTIST", {"A1", "A2"}, &TagFields::Artist},
        {"multi.ape", "Title", "Artist", {std::string("A1\0A2", 5)}, &TagFields::Artist},
        // 2.3 has no lists: a 2.4 list is written with the 2.3 separator,
        // a NUL-separated 2.3 list stays as it stands.
        {"multi4.mp3", "TIT2", "TPE1", {"A1/A2"}, &TagFields::Artist},
        {"multi3.mp3", "TIT2", "TPE1", {std::string("A1\0A2", 5)}, &TagFields::Artist},
        {"multi.wma", "Title", "WM/Genre", {"G1", "G2"}, &TagFields::Genre},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const std::string path = test::CopyFixture(dir, c.file);
        const std::string audio = AudioSums(path);
        const std::string titleKey = c.titleKey;
        SaveChanged(path, &TagFields::Title, "新标题");
        json tags = test::MutagenTags(path)["tags"];
        EXPECT_EQ(tags[titleKey], json({"新标题"})) << c.file;
        EXPECT_EQ(tags[c.key], c.kept) << c.file;
        EXPECT_EQ(AudioSums(path), audio) << c.file;

        SaveChanged(path, c.listField, "B");
        tags = test::MutagenTags(path)["tags"];
        EXPECT_EQ(tags[c.key], json({"B"})) << c.file;
        EXPECT_EQ(tags[titleKey], json({"新标题"})) << c.file;
        EXPECT_EQ(AudioSums(path), audio) << c.file;
    }
}

// A 2.4 date with a time is written as the 2.3 year, day and time, which
// other readers join into the same date again.
TEST(TagSave, Id3DateKeepsDayAndTime) {
    for (const char* file : {"multi4.mp3", "multi3.mp3"}) {
        test::TempDir dir;
        const std::string path = test::CopyFixture(dir, file);
        SaveChanged(path, &TagFields::Title, "x");
        EXPECT_EQ(test::MutagenTags(path)["tags"]["TDRC"], json({"2021-05-06 07:08:00"})) << file;
        TagFields back;
        ASSERT_TRUE(ReadTagsByExtension(path, back));
        EXPECT_EQ(back.Year, "2021-05-06T07:08") << file;
        const std::string bytes = test::ReadFile(path);
        EXPECT_NE(bytes.find(std::string("TYER\0\0\0\x05\0\0\0"
                                         "2021",
                                         15)),
                  std::string::npos)
            << file;
    }
}

// tagdump --set saves through the same path and prints what it reads back.
TEST(TagSave, TagdumpSetsFields) {
    test::TempDir dir;
    const std::string path = test::CopyFixture(dir, "multi.flac");
    int status = -1;
    const std::string out = test::RunCommand(
        std::string(ZARVO_TAGDUMP) + " --set Title=新 --set Year=2020 " + test::ShellQuote(path), &status);
    EXPECT_EQ(status, 0);
    const json printed = json::parse(out);
    EXPECT_EQ(printed["Title"], "新");
    EXPECT_EQ(printed["Year"], "2020");
    EXPECT_EQ(test::MutagenTags(path)["tags"]["ARTIST"], json({"A1", "A2"}));

    const std::pair<std::string, int> refused[] = {
        {"--set Bitrate=1 " + test::ShellQuote(path), 1},  // not saved for any file
        {"--set Nope=1 " + test::ShellQuote(path), 2},    {"--set Title " + test::ShellQuote(path), 2},
        {"--bogus " + test::ShellQuote(path), 2},         {"--help", 0},
    };
    for (const auto& [args, expected] : refused) {
        test::RunCommand(std::string(ZARVO_TAGDUMP) + " " + args + " 2>/dev/null", &status);
        EXPECT_EQ(status, expected) << args;
    }
    EXPECT_EQ(test::MutagenTags(path)["tags"]["TITLE"], json({"新"}));

    // A save the writer refuses tells why, and leaves the file as it was.
    const std::string broken = dir.File("broken.flac");
    const std::string bytes = std::string("fLaC\x00\x00\x00\x22", 8) + std::string(20, '\0');  // STREAMINFO cut short
    test::WriteFile(broken, bytes);
    const std::string told = test::RunCommand(
        std::string(ZARVO_TAGDUMP) + " --set Title=新 " + test::ShellQuote(broken) + " 2>&1 >/dev/null", &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(told, "tagdump: " + broken + ": not saved: the metadata blocks do not end inside the file\n");
    EXPECT_TRUE(test::ReadFile(broken) == bytes);
}

}  // namespace
}  // namespace media
