// The frames of a 2.4 tag as a save writes them into a 2.3 tag.
#include "media/Id3v2.h"
#include "media/TagDispatch.h"
#include "media/Id3v2Downgrade.h"
#include "media/Id3v2Frames.h"

#include "base/Log.h"
#include "base/Text.h"
#include "Id3v2Bytes.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace std::string_literals;

namespace {

using namespace media;
using test::Frame23;
using test::Frame24;
using test::Tag;

// UTF-16LE with a byte-order mark, and UTF-16BE, of UTF-8 text.
std::string Le(const std::string& text) { return "\xFF\xFE"s + base::Utf8ToUtf16LeBytes(text); }
// Unlike Le, no byte-order mark is added, since the encoding byte 2 of 2.4 already means
// big-endian UTF-16.
std::string Be(const std::string& text) {
    std::string le = base::Utf8ToUtf16LeBytes(text);
    // Swapping each byte pair of the little-endian form gives big-endian: "中" (U+4E2D) is 2D 4E in
    // Le and 4E 2D here.
    for (size_t i = 0; i + 1 < le.size(); i += 2) std::swap(le[i], le[i + 1]);
    return le;
}

// The 2.3 frames the 2.4 frames become, or nothing when they are refused.
std::optional<std::string> Downgraded(const std::string& frames24, std::string* why = nullptr) {
    // Wraps the 2.4 frames in a bare 2.4 tag, parses it, converts the parsed frames, and returns
    // only the serialized frame bytes, with no tag header or padding, so cases can compare against
    // concatenated Frame23 results.
    id3v2::Tag tag;
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // returning void, and this one returns an optional.
    EXPECT_TRUE(id3v2::ParseTag(Tag(4, frames24), tag));
    EXPECT_FALSE(tag.unreadable);
    std::string reason;
    // The converted frames are serialized from tag.frames afterwards, so the conversion works on
    // that vector in place; a refusal leaves nothing to compare.
    if (!id3v2::DowngradeFrames(tag.frames, reason)) {
        // Every refusal must come with a reason, whether or not the caller asked for it through
        // why.
        EXPECT_FALSE(reason.empty());
        if (why != nullptr) *why = reason;
        return std::nullopt;
    }
    std::string out;
    // SerializeFrame writes each frame in the 2.3 layout, with a plain four-byte size, which is
    // what the Frame23 expectations are built with.
    for (const id3v2::Frame& frame : tag.frames) out += id3v2::SerializeFrame(frame);
    return out;
}

// Each case gives the exact 2.3 bytes expected, so frame order, encoding bytes, terminators and
// the "/" joins are all checked, not only the text they read as.
TEST(Id3v2DowngradeTest, FramesBecome23) {
    // The s suffix is needed: a plain "\0\0" literal would convert to an empty std::string,
    // dropping the UTF-16 terminator.
    const std::string nul2 = "\0\0"s;
    struct Case {
        const char* what;
        std::string frames24;
        std::string frames23;
    };
    const Case cases[] = {
        // Encoding 0 exists in 2.3: kept byte for byte, ISO-8859-1 or GBK.
        {"latin-1 text", Frame24("TIT2", "\0Mot\xF6rhead"s), Frame23("TIT2", "\0Mot\xF6rhead"s)},
        {"latin-1 comment", Frame24("COMM", "\0eng\0caf\xE9"s), Frame23("COMM", "\0eng\0caf\xE9"s)},
        {"latin-1 picture", Frame24("APIC", "\0image/png\0\x03\xE9t\xE9\0PNG"s),
         Frame23("APIC", "\0image/png\0\x03\xE9t\xE9\0PNG"s)},
        {"UTF-16 text", Frame24("TPE1", "\x01" + Le("歌手")), Frame23("TPE1", "\x01" + Le("歌手"))},
        // Several values: one, joined by "/" (empty ones left out, as read).
        {"latin-1 values", Frame24("TPE1", "\0A1\0\0A\xF6x\0"s), Frame23("TPE1", "\0A1/A\xF6x"s)},
        {"UTF-16 values", Frame24("TPE1", "\x01" + Le("甲") + nul2 + Le("乙")), Frame23("TPE1", "\x01" + Le("甲/乙"))},
        {"terminated single value", Frame24("TALB", "\0Album\0"s), Frame23("TALB", "\0Album\0"s)},
        {"latin-1 user values", Frame24("TXXX", "\0key\0v1\0v2"s), Frame23("TXXX", "\0key\0v1/v2"s)},
        // UTF-8 and UTF-16BE: ASCII as encoding 0, other text as UTF-16.
        {"UTF-8 text", Frame24("TIT2", "\x03标题 Title"s), Frame23("TIT2", "\x01" + Le("标题 Title"))},
        {"UTF-8 ASCII values",
         Frame24("TPE1",
                 "\x03"
                 "A1\0A2\0"s),
         Frame23("TPE1", "\0A1/A2"s)},
        {"UTF-8 with a byte-order mark", Frame24("TALB", "\x03\xEF\xBB\xBFx"s), Frame23("TALB", "\0x"s)},
        {"UTF-16BE text", Frame24("TALB", "\x02" + Be("Album")), Frame23("TALB", "\0Album"s)},
        {"UTF-8 user text", Frame24("TXXX", "\x03键\0值1\0值2"s),
         Frame23("TXXX", "\x01" + Le("键") + nul2 + Le("值1/值2"))},
        {"UTF-8 comment",
         Frame24("COMM",
                 "\x03"
                 "eng描述\0注释"s),
         Frame23("COMM",
                 "\x01"
                 "eng" +
                     Le("描述") + nul2 + Le("注释"))},
        {"UTF-16BE lyrics",
         Frame24("USLT",
                 "\x02"
                 "chi" +
                     nul2 + Be("歌词")),
         Frame23("USLT",
                 "\x01"
                 "chi" +
                     Le("") + nul2 + Le("歌词"))},
        {"UTF-8 URL description", Frame24("WXXX", "\x03链接\0http://x/"s),
         Frame23("WXXX", "\x01" + Le("链接") + nul2 + "http://x/")},
        {"UTF-8 URL", Frame24("WXXX", "\x03\0http://x/"s), Frame23("WXXX", "\0\0http://x/"s)},
        {"UTF-8 picture", Frame24("APIC", "\x03image/jpeg\0\x03封面\0\xFF\xD8\xFF\0\x01"s),
         Frame23("APIC", "\x01image/jpeg\0\x03"s + Le("封面") + nul2 + "\xFF\xD8\xFF\0\x01"s)},
        {"UTF-16BE object", Frame24("GEOB", "\x02text/plain\0"s + Be("文件.txt") + nul2 + Be("d") + nul2 + "data"),
         Frame23("GEOB", "\x01text/plain\0"s + Le("文件.txt") + nul2 + Le("d") + nul2 + "data")},
        {"UTF-8 synchronised lyrics",
         Frame24("SYLT",
                 "\x03"
                 "eng\x02\x01"
                 "d\0一\0\0\0\x03\xE8two\0\0\0\x07\xD0"s),
         Frame23("SYLT",
                 "\x01"
                 "eng\x02\x01"s +
                     Le("d") + nul2 + Le("一") + nul2 + "\0\0\x03\xE8"s + Le("two") + nul2 + "\0\0\x07\xD0"s)},
        {"UTF-8 terms of use",
         Frame24("USER",
                 "\x03"
                 "eng使用条款"s),
         Frame23("USER",
                 "\x01"
                 "eng" +
                     Le("使用条款"))},
        {"UTF-8 ownership",
         Frame24("OWNE",
                 "\x03USD1\0"
                 "20200101卖家"s),
         Frame23("OWNE",
                 "\x01USD1\0"
                 "20200101"s +
                     Le("卖家"))},
        {"UTF-8 commercial frame",
         Frame24("COMR",
                 "\x03USD1\0"
                 "20301231http://x\0\x01卖家\0描述\0image/png\0LOGO"s),
         Frame23("COMR",
                 "\x01USD1\0"
                 "20301231http://x\0\x01"s +
                     Le("卖家") + nul2 + Le("描述") + nul2 + "image/png\0LOGO"s)},
        // People lists: one IPLS with every pair (those of TIPL first, as
        // other writers join them), where the first list stood.
        {"people lists",
         Frame24("TIPL", "\x03producer\0张三\0mix\0Bob"s) + Frame24("TIT2", "\0T"s) +
             Frame24("TMCL", "\x03guitar\0李四"s),
         Frame23("IPLS", "\x01" + Le("producer") + nul2 + Le("张三") + nul2 + Le("mix") + nul2 + Le("Bob") + nul2 +
                             Le("guitar") + nul2 + Le("李四") + nul2) +
             Frame23("TIT2", "\0T"s)},
        {"latin-1 people lists", Frame24("TIPL", "\0mix\0B\xF6"s) + Frame24("TMCL", "\0bass\0"s),
         Frame23("IPLS", "\0mix\0B\xF6\0bass\0\0"s)},
        {"ASCII people lists",
         Frame24("TMCL",
                 "\x03"
                 "bass\0Al"s) +
             Frame24("TIPL", "\x01" + Le("mix") + nul2 + Le("Bo")) + Frame24("TIT2", "\0T"s),
         Frame23("IPLS", "\0mix\0Bo\0bass\0Al\0"s) + Frame23("TIT2", "\0T"s)},
        {"one people list", Frame24("TIPL", "\0mix\0Bob"s), Frame23("IPLS", "\0mix\0Bob"s)},
        // Encoding 0 beside UTF-16 reads as every 8-bit text does: GBK
        // Chinese as Chinese, Latin-1 as Latin-1.
        {"8-bit people lists joined to UTF-16",
         Frame24("TIPL", "\0mix\0\xD5\xC5\xC8\xFD\0master\0J\xFCrgen"s) + Frame24("TMCL", "\x03guitar\0李四"s),
         Frame23("IPLS", "\x01" + Le("mix") + nul2 + Le("张三") + nul2 + Le("master") + nul2 + Le("Jürgen") + nul2 +
                             Le("guitar") + nul2 + Le("李四") + nul2)},
        // 2.4 frames with a 2.3 counterpart, and without one.
        {"original date",
         Frame24("TDOR",
                 "\x03"
                 "1985-03-01"s),
         Frame23("TORY",
                 "\0"
                 "1985"s)},
        {"original date that is no date",
         Frame24("TDOR",
                 "\x03"
                 "早期"s),
         Frame23("TDOR", "\x01" + Le("早期"))},
        {"original date beside a TORY",
         Frame24("TDOR",
                 "\0"
                 "1985"s) +
             Frame24("TORY",
                     "\0"
                     "1984"s),
         Frame23("TDOR",
                 "\0"
                 "1985"s) +
             Frame23("TORY",
                     "\0"
                     "1984"s)},
        {"release time",
         Frame24("TDRL",
                 "\x03"
                 "2002-01-01"s),
         Frame23("TDRL",
                 "\0"
                 "2002-01-01"s)},
        {"mood", Frame24("TMOO", "\x03快乐"s), Frame23("TMOO", "\x01" + Le("快乐"))},
        {"relative volume", Frame24("RVA2", "track\0\x01\xFB\0\x10\xFF\xFF"s),
         Frame23("RVA2", "track\0\x01\xFB\0\x10\xFF\xFF"s)},
        {"private data", Frame24("PRIV", "o\0\x03\xFF"s), Frame23("PRIV", "o\0\x03\xFF"s)},
        // An encoding no version knows is no text for any reader.
        {"unknown encoding", Frame24("TIT2", "\x07xyz"s), Frame23("TIT2", "\x07xyz"s)},
        // 2.4 frame flags: the 2.3 layout, the data length dropped,
        // unsynchronisation undone, the group kept.
        {"frame flags", Frame24("TIT2", "\x07\0\0\0\x05\x02\x00\xFF\x00\x00x"s, 0x43, 0x60),
         Frame23("TIT2", "\x07\x01" + Le("ÿx"), 0x20, static_cast<char>(0xC0))},
        {"unsynchronised group byte",
         Frame24("TIT2",
                 "\xFF\x00\0\0\0\x05\x03"
                 "abcd"s,
                 0x43),
         Frame23("TIT2", "\xFF\0abcd"s, 0x20)},
        // Chapters hold frames of the tag's version.
        {"chapter",
         Frame24("CHAP", "ch1\0"s + std::string(16, '\x01') + Frame24("TIT2", "\x03第一章"s) +
                             Frame24("WXXX", "\0\0http://c/"s)),
         Frame23("CHAP", "ch1\0"s + std::string(16, '\x01') + Frame23("TIT2", "\x01" + Le("第一章")) +
                             Frame23("WXXX", "\0\0http://c/"s))},
        {"table of contents",
         Frame24("CTOC",
                 "toc\0\x03\x02"
                 "ch1\0ch2\0"s +
                     Frame24("TIT2",
                             "\x03"
                             "All"s)),
         Frame23("CTOC",
                 "toc\0\x03\x02"
                 "ch1\0ch2\0"s +
                     Frame23("TIT2", "\0All"s))},
    };
    // Comparing an optional with a string fails when the case was refused, so a wrongly refused
    // case shows up here with its name.
    for (const Case& c : cases) {
        EXPECT_EQ(Downgraded(c.frames24), c.frames23) << c.what;
    }
}

// Each case is either text that cannot be re-encoded faithfully or a frame whose body cannot be
// read to convert it, such as a compressed or encrypted one, and the conversion must refuse rather
// than write something else.
TEST(Id3v2DowngradeTest, FramesThatCannotBeConvertedAreRefused) {
    const std::pair<const char*, std::string> cases[] = {
        {"UTF-8 text that is not UTF-8", Frame24("TIT2", "\x03ok\xC3("s)},
        {"UTF-16BE with a lone surrogate", Frame24("TXXX", "\x02\0k\0\0\xD8\0"s)},
        {"a UTF-8 picture description", Frame24("APIC", "\x03image/png\0\x03\xFF\0PNG"s)},
        {"a UTF-8 comment without a descriptor", Frame24("COMM",
                                                         "\x03"
                                                         "eng text"s)},
        {"a compressed text frame", Frame24("TPE1", "\0\0\0\x10xyz"s, 0x09)},
        {"an encrypted comment", Frame24("COMM", "\x80xyz"s, 0x04)},
        {"bad text inside a chapter", Frame24("CHAP", "c\0"s + std::string(16, '\0') + Frame24("TIT2", "\x03\xFF"s))},
        {"junk inside a chapter", Frame24("CHAP", "c\0"s + std::string(16, '\0') + "?!"s)},
        {"a UTF-8 people list with bad text beside another",
         Frame24("TIPL", "\x03mix\0\xFF"s) + Frame24("TMCL", "\0bass\0Al"s)},
        {"an ISO-8859-1 list beside a UTF-16 list with a lone surrogate",
         Frame24("TIPL", "\0mix\0B"s) + Frame24("TMCL", "\x01\xFF\xFE\0\xD8\0\0"s)},
    };
    // Passing why makes Downgraded also check that a reason was given for each refusal.
    for (const auto& [what, frames] : cases) {
        std::string why;
        EXPECT_EQ(Downgraded(frames, &why), std::nullopt) << what;
    }
}

// Through the writer: the tag keeps what its frames showed; a refused
// save leaves the file as it was and says why.
TEST(Id3v2DowngradeTest, SavesConvertOrRefuse) {
    // The same conversion driven through the file writer: a real save of a 2.4 tag must produce a
    // 2.3 tag whose other fields read back unchanged, and an unconvertible frame must stop the
    // save.
    test::TempDir dir;
    const std::string path = dir.File("a.mp3");
    // An MPEG frame header followed by 413 bytes, so the writer can find where the audio begins
    // right after the tag.
    const std::string audio = "\xFF\xFB\x90\x64"s + std::string(413, 'a');
    // Each frame needs a different route: UTF-8 with CJK text, Latin-1 kept as is, UTF-16BE, a
    // UTF-8 comment, and a TIPL people list that must become IPLS.
    const std::string frames = Frame24("TIT2", "\x03旧标题"s) + Frame24("TPE1", "\0Mot\xF6rhead"s) +
                               Frame24("TALB", "\x02" + Be("专辑")) +
                               Frame24("COMM",
                                       "\x03"
                                       "eng\0注释"s) +
                               Frame24("TIPL", "\x03mix\0Bob"s);
    test::WriteFile(path, Tag(4, frames) + audio);
    TagFields record;
    ASSERT_TRUE(ReadId3v2Tags(path, record));
    // A copy of what was shown before the save; the title is restored into the read-back record
    // later so that every other field can be compared in one step.
    const TagFields before = record;
    record.Title = "新标题";
    ASSERT_TRUE(WriteId3v2Tags(path, record));
    const std::string saved = test::ReadFile(path);
    // The fourth byte is the major version, so 3 shows that the file was rewritten as a 2.3 tag.
    EXPECT_EQ(saved.substr(0, 4), "ID3\x03");
    // The encoding-0 artist is kept byte for byte, and the all-ASCII UTF-8 people list becomes an
    // encoding-0 IPLS.
    EXPECT_NE(saved.find(Frame23("TPE1", "\0Mot\xF6rhead"s)), std::string::npos);
    EXPECT_NE(saved.find(Frame23("IPLS", "\0mix\0Bob"s)), std::string::npos);
    // The audio after the tag must survive the rewrite unchanged.
    EXPECT_TRUE(saved.ends_with(audio));
    TagFields back;
    ASSERT_TRUE(ReadId3v2Tags(path, back));
    back.Title = before.Title;
    EXPECT_EQ(back, before);

    // A frame whose text is not valid UTF-8: the file stays as it was.
    const std::string bad = Tag(4, frames + Frame24("TXXX", "\x03key\0\xFF"s)) + audio;
    test::WriteFile(path, bad);
    ::setenv("ZARVO_LOG", "warning", 1);
    base::log::ReadEnvironment();
    // The writer alone and the editor's save through the dispatch both say
    // why.
    for (const bool dispatch : {false, true}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(dispatch ? WriteMp3Tags(path, record) : WriteId3v2Tags(path, record));
        const std::string log = testing::internal::GetCapturedStderr();
        // The message must name the file and the offending 2.4 frame, so a user can tell which tag
        // blocked the save.
        EXPECT_NE(log.find("not saving " + path + ": the 2.4 frame TXXX"), std::string::npos) << dispatch << log;
        // A refused save leaves the file byte for byte as it was written.
        EXPECT_EQ(test::ReadFile(path), bad);
    }
    ::unsetenv("ZARVO_LOG");
    base::log::ReadEnvironment();
    // Unless the field of that frame is the one changed: its frame goes.
    const std::string badTitle = Tag(4, Frame24("TIT2", "\x03\xFF"s) + Frame24("TPE1", "\x03歌手"s)) + audio;
    test::WriteFile(path, badTitle);
    TagFields retitled;
    ASSERT_TRUE(ReadId3v2Tags(path, retitled));
    retitled.Title = "New";
    // The save succeeds, unlike the TXXX case above, because the bad frame is dropped rather than
    // converted.
    ASSERT_TRUE(WriteId3v2Tags(path, retitled));
    ASSERT_TRUE(ReadId3v2Tags(path, back));
    EXPECT_EQ(back.Title, "New");
    // The UTF-8 artist must still read the same after being re-encoded for 2.3.
    EXPECT_EQ(back.Artist, "歌手");
}

}  // namespace
