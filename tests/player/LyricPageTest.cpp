// The lyric on the lyrics page follows the song: the line being sung is
// marked and kept in view among whole lines, driven by the lyric clock.
#include <QDir>
#include <QFile>
#include <QLabel>

#include "LyricPageReader.h"
#include "PlaybackFixture.h"
#include "desktop/LyricClock.h"
#include "player/Playback.h"
#include "player/Progress.h"
#include "player/SongMedia.h"
#include "runtime/UnitWindow.h"

namespace playertest {
namespace {

// "[00:01.00]第1行" … one line a second, after an information tag.
std::string LyricOfLines(int count) {
    std::string lrc = "[ti:六十行]\r\n";
    for (int i = 1; i <= count; ++i)
        lrc += "[" +
               QStringLiteral("%1:%2.00")
                   .arg(i / 60, 2, 10, QLatin1Char('0'))
                   .arg(i % 60, 2, 10, QLatin1Char('0'))
                   .toStdString() +
               "]第" + std::to_string(i) + "行\r\n";
    return lrc;
}

class LyricPageTest : public PlaybackTest {
protected:
    // Plays a song whose kept lyric is `lrc`.
    void PlayWithLyric(const std::string& lrc) {
        AddSines(1);
        QDir().mkpath(home_.path() + "/Lyrics");
        QFile file(home_.path() + "/Lyrics/歌手1 - 歌曲1.lrc");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lrc.data(), static_cast<qint64>(lrc.size()));
        file.close();
        ASSERT_TRUE(player::PlaySongAtIndex(1));
    }
    // A tick of the lyric clock at the time `time` of the time label.
    ShownLyric TickAt(const char* time) {
        window_->SetCaption(QStringLiteral("时间标签"), QString::fromUtf8(time));
        desktop::OnLyricTimer();
        return ReadLyricPage(*window_);
    }
    QLabel* Box() const { return window_->Get<QLabel>(QStringLiteral("歌词显示")); }
    // Every shown line stands whole inside the box.
    bool AllLinesWhole() const { return Box()->sizeHint().height() <= Box()->height(); }
};

TEST_F(LyricPageTest, SixtyLinesFollowTheSongWithTheSungLineMarkedInTheMiddle) {
    PlayWithLyric(LyricOfLines(60));
    struct Case {
        const char* time;
        const char* marked;  // "" for none
        int firstLine;       // the top line shown where an end of the lyric fixes it; 0 elsewhere
    } cases[] = {
        {"00:00", "", 1},                               // before the first line: the top
        {"00:20", "第20行", 0},                         // in the middle row
        {"00:21", "第21行", 0}, {"00:03", "第3行", 1},  // near the top
        {"01:00", "第60行", 0},                         // the last line at the bottom
        {"05:00", "第60行", 0},
    };
    int rows = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        const ShownLyric shown = TickAt(c.time);
        ASSERT_FALSE(shown.lines.isEmpty());
        rows = static_cast<int>(shown.lines.size());
        EXPECT_GE(rows, 7) << "the box holds more lines than that";
        EXPECT_EQ(rows % 2, 1);
        EXPECT_TRUE(AllLinesWhole());
        // The lines shown follow each other.
        const int top = shown.lines.front().mid(1).chopped(1).toInt();
        for (int i = 0; i < rows; ++i) EXPECT_EQ(shown.lines[i], QStringLiteral("第%1行").arg(top + i));
        if (*c.marked == 0) {
            EXPECT_EQ(shown.marked, -1);
        } else {
            ASSERT_GE(shown.marked, 0);
            EXPECT_EQ(shown.lines[shown.marked], QString::fromUtf8(c.marked));
        }
        if (c.firstLine > 0) {
            EXPECT_EQ(top, c.firstLine);
        }
    }
    EXPECT_EQ(TickAt("00:20").marked, rows / 2) << "the sung line is not in the middle row";
    EXPECT_EQ(TickAt("01:00").lines.back(), QStringLiteral("第60行"));
}

// The next song's lyric is drawn at once from its own start, not at the
// time the last song had reached.
TEST_F(LyricPageTest, NextSongShowsItsLyricFromTheTop) {
    PlayWithLyric(LyricOfLines(60));
    const ShownLyric atFifty = TickAt("00:50");
    ASSERT_GE(atFifty.marked, 0);
    ASSERT_EQ(atFifty.lines[atFifty.marked], QStringLiteral("第50行"));
    ASSERT_TRUE(player::PlaySongAtIndex(1));
    const ShownLyric shown = ReadLyricPage(*window_);
    ASSERT_FALSE(shown.lines.isEmpty());
    EXPECT_EQ(shown.lines.front(), QStringLiteral("第1行"));
    EXPECT_EQ(shown.marked, -1);
}

TEST_F(LyricPageTest, ShortLyricShowsWholeAndLongLinesTakeOneRow) {
    const std::string longLine(400, 'w');
    PlayWithLyric("[00:01.00]第一行\r\n[00:02.00]" + longLine + "\r\n[00:03.00]第三行\r\n");
    ShownLyric shown = TickAt("00:02");
    ASSERT_EQ(shown.lines.size(), 3);
    EXPECT_EQ(shown.lines[0], QStringLiteral("第一行"));
    EXPECT_EQ(shown.marked, 1);
    EXPECT_TRUE(shown.lines[1].endsWith(QChar(0x2026))) << "a line wider than the box ends in an ellipsis";
    EXPECT_TRUE(AllLinesWhole());
    shown = TickAt("00:00");
    EXPECT_EQ(shown.lines.size(), 3);
    EXPECT_EQ(shown.marked, -1);
}

TEST_F(LyricPageTest, SongWithoutLyricLinesShowsNoLyricText) {
    PlayWithLyric("[ti:只有标签]\r\n[00:01.00]\r\n");
    EXPECT_EQ(TickAt("00:01").Text(), QStringLiteral("暂无歌词"));
}

// A seek while paused shows its line at once, without waiting for a tick.
TEST_F(LyricPageTest, PausedSeekShowsItsLineAtOnce) {
    PlayWithLyric("[00:01.00]一\r\n[00:02.00]二\r\n");
    player::OnPlayClockTick();
    player::TogglePlayPause();
    runtime::EventArgs click;
    click.x = 616;  // two seconds of three on the 900-pixel track
    window_->Raise(QStringLiteral("透明标签5"), runtime::UnitEvent::LeftDown, click);
    const ShownLyric shown = ReadLyricPage(*window_);
    ASSERT_GE(shown.marked, 0);
    EXPECT_EQ(shown.lines[shown.marked], QStringLiteral("二"));
}

}  // namespace
}  // namespace playertest
