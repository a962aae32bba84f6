// A tag save goes to the file it read or to none: another program's file
// renamed over the song (or the song rewritten in place) between the read
// that decided the save and the write is left as that program left it, and
// the save says why it failed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FormatFixtures.h"
#include "media/MediaFile.h"
#include "media/TagDispatch.h"
#include "media/TagSave.h"

namespace media {
namespace {

namespace fs = std::filesystem;

// Two versions of a song in each format, with different tag layouts, so
// that edits planned over one would damage the other.
struct Versions {
    const char* name;  // the song's file name
    const char* mine;
    const char* other;
};

constexpr Versions kVersions[] = {
    {"song.mp3", "multi4.mp3", "multi3.mp3"}, {"song.ape", "tagged.ape", "bare.ape"},
    {"song.wma", "tagged.wma", "small.wma"},  {"song.flac", "tagged.flac", "multi.flac"},
    {"song.ogg", "tagged.ogg", "small.ogg"},
};

std::string FixtureBytes(const char* name) { return test::ReadFile(test::FormatFixture(name)); }

// What the tag editor shows for the file, with a new title typed in.
struct Edit {
    TagFields read;
    TagFields shown;
};

Edit TitleEdit(const std::string& path) {
    Edit edit;
    EXPECT_TRUE(ReadTagsByExtension(path, edit.read)) << path;
    edit.shown = edit.read;
    edit.shown.Title = "新标题";
    return edit;
}

TEST(SaveIdentity, FileChangedBetweenPlanAndWriteIsLeftAsItIs) {
    struct Change {
        const char* name;
        std::function<void(const std::string& path, const std::string& bytes)> apply;
    };
    const Change changes[] = {
        {"another file renamed over it",
         [](const std::string& path, const std::string& bytes) {
             const std::string staged = path + ".staged";
             test::WriteFile(staged, bytes);
             fs::rename(staged, path);
         }},
        // The same file: its size or its time tells the change.
        {"rewritten in place", [](const std::string& path, const std::string& bytes) { test::WriteFile(path, bytes); }},
    };
    for (const Versions& v : kVersions) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(v.name) + ": " + change.name);
            test::TempDir dir;
            const std::string path = dir.File(v.name);
            test::WriteFile(path, FixtureBytes(v.mine));
            const TagSaveType* type = FindTagSaveType(path);
            ASSERT_NE(type, nullptr);
            const Edit edit = TitleEdit(path);
            SavePlan plan;
            const TagFields record = SavedRecord(path, *type, edit.read, edit.shown, &plan);
            ASSERT_TRUE(plan.readFailed.empty()) << plan.readFailed;
            ASSERT_TRUE(plan.changes.Changed(&TagFields::Title));

            const std::string other = FixtureBytes(v.other);
            change.apply(path, other);
            std::string reason;
            EXPECT_FALSE(WriteSavedRecord(path, *type, record, &plan, &reason));
            EXPECT_EQ(reason, kChangedSinceRead);
            EXPECT_TRUE(test::ReadFile(path) == other);

            // Planned again over the file as it stands, the save goes through.
            reason.clear();
            EXPECT_TRUE(SaveShownFields(path, *type, edit.read, edit.shown, &reason)) << reason;
            TagFields back;
            ASSERT_TRUE(ReadTagsByExtension(path, back));
            EXPECT_EQ(back.Title, "新标题");
        }
    }
}

// Another program keeps renaming versions of the song over it while the
// editor saves it again and again: every file that ever stands at the path
// is one of the versions as it was, or that version saved whole with the
// new title, never edits planned for one version written over another.
TEST(SaveIdentity, SavesRacingRenamesNeverLeaveADamagedFile) {
    constexpr int kSaves = 100;
    for (const Versions& v : kVersions) {
        SCOPED_TRACE(v.name);
        test::TempDir dir;
        const std::string path = dir.File(v.name);
        const TagSaveType* type = FindTagSaveType(path);
        ASSERT_NE(type, nullptr);

        // Each version saved alone: the only saved files allowed.
        std::set<std::string> allowed;
        Edit edit;
        for (const char* version : {v.other, v.mine}) {
            const std::string bytes = FixtureBytes(version);
            allowed.insert(bytes);
            test::WriteFile(path, bytes);
            edit = TitleEdit(path);
            std::string reason;
            ASSERT_TRUE(SaveShownFields(path, *type, edit.read, edit.shown, &reason)) << reason;
            allowed.insert(test::ReadFile(path));
        }
        test::WriteFile(path, FixtureBytes(v.mine));
        const std::string seen = dir.File("seen");
        fs::create_directory(seen);

        // The versions stand ready as files of their own: a rename of a
        // second name for one takes microseconds.
        const std::string versions[] = {dir.File("v0"), dir.File("v1")};
        test::WriteFile(versions[0], FixtureBytes(v.other));
        test::WriteFile(versions[1], FixtureBytes(v.mine));
        std::set<ino_t> untouched;
        for (const std::string& version : versions) {
            struct stat st;
            ASSERT_EQ(::stat(version.c_str(), &st), 0);
            untouched.insert(st.st_ino);
        }
        // Before each rename, a file standing at the path that no save
        // left alone is kept by a second name for the check at the end.
        std::atomic<bool> saving = true;
        std::atomic<int> kept = 0;
        auto keep = [&](const char* who) {
            struct stat st;
            if (::stat(path.c_str(), &st) != 0 || untouched.count(st.st_ino) != 0) return;
            const std::string name = seen + "/" + who + std::to_string(kept++);
            ::link(path.c_str(), name.c_str());
        };
        std::thread renamer([&] {
            const std::string staged = dir.File("staged");
            for (int i = 0; saving; ++i) {
                ::link(versions[i % 2].c_str(), staged.c_str());
                keep("r");
                ::rename(staged.c_str(), path.c_str());
                std::this_thread::sleep_for(std::chrono::microseconds(50 * (i % 5)));
            }
        });
        int saved = 0;
        for (int i = 0; i < kSaves; ++i) {
            if (SaveShownFields(path, *type, edit.read, edit.shown)) {
                ++saved;
                keep("s");
            }
        }
        saving = false;
        renamer.join();
        keep("e");

        for (const fs::directory_entry& entry : fs::directory_iterator(seen)) {
            EXPECT_TRUE(allowed.count(test::ReadFile(entry.path().string())) == 1)
                << "damaged: " << entry.path().filename().string();
        }
        RecordProperty(std::string(v.name) + " saved", saved);
        RecordProperty(std::string(v.name) + " checked", kept);
    }
}

}  // namespace
}  // namespace media
