// A song without a kept lyric or cover: both are looked up at a fake NetEase
// on a worker, kept in the program folder and shown on the main window.
#include <QCoreApplication>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <thread>

#include "../net/ScriptedServer.h"
#include "PlaybackFixture.h"
#include "base/Files.h"
#include "player/CoverCache.h"
#include "player/Playback.h"
#include "player/Settings.h"
#include "player/SongMedia.h"
#include "player/SongNames.h"
#include "runtime/UnitWindow.h"
#include "runtime/Units.h"
#include "LyricPageReader.h"

#include <QBuffer>
#include <QImage>

namespace playertest {
namespace {

using testing_net::Request;
using testing_net::SimpleReply;

// A picture of one colour in the given format.
std::string PictureOf(int width, int height, const char* format, Qt::GlobalColor colour = Qt::darkCyan) {
    // The image is filled in RGB32 and encoded in memory by Qt's writer for the named format. If
    // Qt cannot write that format at that size, the returned string is empty.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

class SongMediaTest : public PlaybackTest {
protected:
    // Online lookups are switched off after each test, so the next test starts with them disabled,
    // before the playback fixture tears down.
    void TearDown() override {
        player::SetOnlineLookups(false);
        PlaybackTest::TearDown();
    }
    // Runs the UI thread's events until done() holds (at most 20 s).
    template <typename Done>
    bool WaitFor(Done done) {
        // Queued UI events are processed between checks, so results that workers post back to the
        // UI thread get delivered. On timeout it returns false, so the caller's ASSERT fails
        // instead of hanging.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

TEST_F(SongMediaTest, MissingLyricAndCoverAreLookedUpKeptAndShown) {
    const std::string cover = PictureOf(40, 40, "png");
    std::string base;
    // The fake service answers by path prefix: search gives song id 7, the lyric call gives two
    // timed lines, the detail call gives a cover URL on this same server, and /c.png gives the
    // PNG. Other paths get 404. base is captured by reference and only filled in once the port is
    // known.
    testing_net::ScriptedServer server([&](const Request& r) {
        if (r.target.rfind("/api/search/pc?", 0) == 0)
            return SimpleReply("HTTP/1.1 200 OK", {}, R"({"result":{"songs":[{"id":7}]},"code":200})");
        if (r.target.rfind("/api/song/lyric?", 0) == 0)
            return SimpleReply("HTTP/1.1 200 OK", {},
                               R"({"lrc":{"lyric":"[00:00.50]第一行\n[00:01.00]第二行\n"},"code":200})");
        if (r.target.rfind("/api/song/detail/", 0) == 0)
            return SimpleReply("HTTP/1.1 200 OK", {}, R"({"blurPicUrl":")" + base + R"(/c.png","companyId":1})");
        if (r.target == "/c.png") return SimpleReply("HTTP/1.1 200 OK", {}, cover);
        return SimpleReply("HTTP/1.1 404 Not Found");
    });
    base = "http://127.0.0.1:" + std::to_string(server.port());
    // The NetEase base setting points lookups at the fake server. Nothing is asked until
    // SetOnlineLookups(true).
    player::WriteSetting(player::SettingKey{"Online", "NetEaseBase"}, base);
    player::SetOnlineLookups(true);

    AddSines(1);
    ASSERT_TRUE(player::PlaySongAtIndex(1));
    // The song name is read from the main window's name label, and the lyric and cover paths are
    // derived from it.
    const std::string name = Caption("歌曲名标签").toStdString();
    ASSERT_TRUE(WaitFor([&] { return ReadLyricPage(*window_).Text() == QStringLiteral("第一行\n第二行"); }));
    // The kept lyric uses CRLF line endings, though the service sent bare newlines.
    EXPECT_EQ(base::ReadWholeFile(player::LyricFilePath(name)), "[00:00.50]第一行\r\n[00:01.00]第二行\r\n");

    ASSERT_TRUE(WaitFor([&] { return base::FileExists(player::CoverDisplayPath(name)); }));
    // The display cover starts with the JPEG start-of-image bytes, so the PNG that was served is
    // kept as JPEG.
    EXPECT_EQ(base::ReadWholeFile(player::CoverDisplayPath(name)).substr(0, 3), "\xFF\xD8\xFF");
    EXPECT_TRUE(WaitFor([&] { return !base::FileExists(player::CoverDownloadPath(name)); }));

    // The lyrics page shows this song, and its cover once it has arrived.
    EXPECT_EQ(Caption("透明标签3"), QString::fromStdString(name));
    auto* large = window_->Get<runtime::PictureBox>(QStringLiteral("图片框3"));
    ASSERT_NE(large, nullptr);
    // The cover is Qt::darkCyan (red 0, green and blue 128). The wait holds until the large box's
    // centre pixel is within 24 of each component.
    EXPECT_TRUE(WaitFor([&] {
        const QImage shown = large->Picture().toImage();
        const QColor centre = shown.isNull() ? QColor() : shown.pixelColor(shown.rect().center());
        return std::abs(centre.red()) < 24 && std::abs(centre.green() - 128) < 24 && std::abs(centre.blue() - 128) < 24;
    }));
}

// NetEase knows no lyric and no cover: nothing is kept (empty files left by
// an older version go too), so the next play asks again.
TEST_F(SongMediaTest, FailedLookupsKeepNoEmptyFilesAndAskAgain) {
    // Both counters are shared between the server's handler and the test's polling.
    std::atomic<int> lyricRequests{0}, pictureRequests{0};
    std::string base;
    testing_net::ScriptedServer server([&](const Request& r) {
        if (r.target.rfind("/api/search/pc?", 0) == 0)
            return SimpleReply("HTTP/1.1 200 OK", {}, R"({"result":{"songs":[{"id":7}]},"code":200})");
        if (r.target.rfind("/api/song/lyric?", 0) == 0) {
            ++lyricRequests;
            // A nolyric answer means the service has no lyric for id 7. The picture path is
            // counted and then answered with 404.
            return SimpleReply("HTTP/1.1 200 OK", {}, R"({"nolyric":true,"code":200})");
        }
        if (r.target.rfind("/api/song/detail/", 0) == 0)
            return SimpleReply("HTTP/1.1 200 OK", {}, R"({"blurPicUrl":")" + base + R"(/c.png","companyId":1})");
        if (r.target == "/c.png") ++pictureRequests;
        return SimpleReply("HTTP/1.1 404 Not Found");
    });
    base = "http://127.0.0.1:" + std::to_string(server.port());
    player::WriteSetting(player::SettingKey{"Online", "NetEaseBase"}, base);
    player::SetOnlineLookups(true);

    AddSines(1);
    player::PlaySongAtIndex(1);
    const std::string name = Caption("歌曲名标签").toStdString();
    // The wait covers both lookups finishing, not just their requests, so no worker still touches
    // the files when the empty ones are planted below.
    ASSERT_TRUE(WaitFor([&] {
        return lyricRequests == 1 && pictureRequests == 1 && player::RunningLyricLookups() == 0 &&
               player::RunningCoverLookups() == 0;
    }));
    // Empty lyric and cover files are placed where kept results would be. The next play must treat
    // them as missing, remove them and ask the service again.
    base::CreateFolder(player::CoverCacheFolder());
    // What an older version left after such a lookup.
    base::WriteWholeFile(player::LyricFilePath(name), "");
    base::WriteWholeFile(player::CoverDisplayPath(name), "");

    player::PlaySongAtIndex(1);
    // While the new lookup runs, the lyric page shows the no-lyric text at once.
    EXPECT_EQ(Caption("歌词显示"), QStringLiteral("暂无歌词"));
    ASSERT_TRUE(WaitFor([&] { return lyricRequests == 2 && pictureRequests == 2; }));
    // Events are run for about 300 ms more, so any late file writes from the finished lookups land
    // before the files are checked.
    for (int i = 0; i < 30; ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (const std::string& path :
         {player::LyricFilePath(name), player::CoverDisplayPath(name), player::CoverDownloadPath(name)})
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    EXPECT_EQ(Caption("歌词显示"), QStringLiteral("暂无歌词"));
}

// A large cover that cannot be decoded, not even to the thumbnail, leaves
// nothing to keep: it is fetched once, not again at every play, and the
// song shows the default cover.
TEST_F(SongMediaTest, LargeCoverWithoutThumbnailIsFetchedOnce) {
    // The image is 25000 by 8 pixels. The assertion makes sure Qt could encode it, so the reply is
    // never an empty body.
    const std::string tooWide = PictureOf(25000, 8, "jpeg");
    ASSERT_FALSE(tooWide.empty());
    std::atomic<int> pictureRequests{0};
    std::string base;
    testing_net::ScriptedServer server([&](const Request& r) {
        if (r.target.rfind("/api/search/pc?", 0) == 0)
            return SimpleReply("HTTP/1.1 200 OK", {}, R"({"result":{"songs":[{"id":7}]},"code":200})");
        if (r.target.rfind("/api/song/detail/", 0) == 0)
            return SimpleReply("HTTP/1.1 200 OK", {}, R"({"blurPicUrl":")" + base + R"(/c.jpg","companyId":1})");
        if (r.target == "/c.jpg") {
            ++pictureRequests;
            return SimpleReply("HTTP/1.1 200 OK", {}, tooWide);
        }
        return SimpleReply("HTTP/1.1 404 Not Found");
    });
    base = "http://127.0.0.1:" + std::to_string(server.port());
    player::WriteSetting(player::SettingKey{"Online", "NetEaseBase"}, base);
    player::SetOnlineLookups(true);

    AddSines(1);
    // Each of three plays waits for both lookups to end. The picture count staying at 1 shows the
    // undecodable cover is not fetched again on later plays.
    for (int play = 1; play <= 3; ++play) {
        SCOPED_TRACE(play);
        player::PlaySongAtIndex(1);
        ASSERT_TRUE(WaitFor([&] { return player::RunningCoverLookups() == 0 && player::RunningLyricLookups() == 0; }));
        EXPECT_EQ(pictureRequests, 1);
    }
    const std::string name = Caption("歌曲名标签").toStdString();
    EXPECT_FALSE(std::filesystem::exists(player::CoverDisplayPath(name)));
    EXPECT_FALSE(std::filesystem::exists(player::CoverDownloadPath(name)));
}

// A kept cover larger than its box is decoded straight to the box's size,
// not held whole.
TEST_F(SongMediaTest, LargeKeptCoverIsDecodedAtTheBoxSize) {
    // The 1800 by 1600 cover is written straight into the cache under the song name, so
    // ShowSongCover finds it kept and needs no service.
    base::CreateFolder(player::CoverCacheFolder());
    base::WriteWholeFile(player::CoverDisplayPath("歌手 - 大封面"), PictureOf(1800, 1600, "jpeg", Qt::darkMagenta));

    player::ShowSongCover("歌手 - 大封面");
    auto* box = window_->Get<runtime::PictureBox>(QStringLiteral("图片框2"));
    ASSERT_NE(box, nullptr);
    // The picture's pixel size is the box size times the device pixel ratio, so on a 2x screen it
    // is twice the box's logical size.
    EXPECT_EQ(box->Picture().size(), box->size() * box->devicePixelRatioF());
    const QColor shown = box->Picture().toImage().pixelColor(5, 5);
    // Qt::darkMagenta is red and blue 128 with green 0. The tolerance of 4 allows for JPEG
    // rounding.
    EXPECT_NEAR(shown.red(), 128, 4);
    EXPECT_NEAR(shown.green(), 0, 4);
    EXPECT_NEAR(shown.blue(), 128, 4);
}

// Playing a song again and again while its lyric or cover lookup waits on
// a slow service starts no further lookup of that kind.
TEST_F(SongMediaTest, RepeatsWhileALookupRunsStartNoOther) {
    // Each case pairs a show function with the counter of its running lookups, so the same steps
    // cover both lyric and cover.
    struct Case {
        const char* kind;
        void (*show)(const std::string&);
        int (*running)();
    };
    const Case cases[] = {
        {"lyric", &player::ShowSongLyrics, &player::RunningLyricLookups},
        {"cover", &player::ShowSongCover, &player::RunningCoverLookups},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::atomic<int> searches{0};
        testing_net::ScriptedServer server([&](const Request& r) {
            if (r.target.rfind("/api/search/pc?", 0) == 0) {
                ++searches;
                // The search reply is one scripted step with a 500 ms delay, and its body {} names
                // no song. The lookup is still running during the five calls, then ends having
                // found nothing.
                return testing_net::Reply{{testing_net::Step{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}",
                                                             std::chrono::milliseconds(500)}}};
            }
            return SimpleReply("HTTP/1.1 404 Not Found");
        });
        player::WriteSetting(player::SettingKey{"Online", "NetEaseBase"},
                             "http://127.0.0.1:" + std::to_string(server.port()));
        player::SetOnlineLookups(true);

        const std::string name = std::string("repeated song ") + c.kind;
        // Five calls in a row while the first lookup waits should leave exactly one lookup running
        // and bring only one search request.
        for (int i = 0; i < 5; ++i) c.show(name);
        EXPECT_EQ(c.running(), 1);
        ASSERT_TRUE(WaitFor([&] { return c.running() == 0; }));
        EXPECT_EQ(searches, 1);
        // Once it has ended, the next showing asks again.
        c.show(name);
        ASSERT_TRUE(WaitFor([&] { return c.running() == 0; }));
        // The second search shows that a finished lookup leaves nothing behind that blocks the
        // next one for the same name.
        EXPECT_EQ(searches, 2);
    }
}

}  // namespace
}  // namespace playertest
