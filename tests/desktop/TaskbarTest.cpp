// The taskbar object on a private session bus: media-control calls press
// the program's buttons in the order they came, the player's status and
// metadata follow the play state and the song, and without a bus every call
// reports that there is no interface.
#include "MprisClient.h"
#include "desktop/Taskbar.h"
#include "desktop/TaskbarButtonList.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QThread>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

using mpristest::Client;
using mpristest::kPlayer;
using mpristest::WaitFor;

// The argument of every button press, in the order the presses ran; button n is given the argument
// n * 10 in SetUp, so 10, 20 and 30 stand for buttons 1, 2 and 3.
std::vector<int> gPressed;
// Becomes true once any press runs on a thread other than the application object's; every bus test
// expects it to stay false.
bool gPressedOffUiThread = false;

// The one callback behind all thumb buttons: it records the argument and compares the running
// thread with the thread that owns the application object.
void RecordPress(int argument) {
    gPressed.push_back(argument);
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) gPressedOffUiThread = true;
}

// Skips when there is no session bus, otherwise builds the global taskbar object on it, gives each
// thumb button RecordPress and subclasses a plain window; TearDown drops the taskbar object and
// then resets all remaining state.
class TaskbarBus : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus";
        gObjects.taskbar = std::make_unique<TaskbarButtonList>();
        gObjects.taskbar->Construct();
        // On a reachable bus the list reports success; the bus-less test below expects false from
        // the same call.
        ASSERT_TRUE(desktop::InitTaskbarList());
        // Previous presses button 1 (10), PlayPause button 2 (20) and Next button 3 (30), which is
        // the mapping the expected vectors in every test rely on.
        for (int n = 1; n <= kThumbButtonCount; ++n) desktop::SetThumbButton(n, &RecordPress, n * 10);
        desktop::SubclassWindow(&window);
        // Cleared last so that nothing recorded by earlier tests counts.
        gPressed.clear();
        gPressedOffUiThread = false;
    }
    void TearDown() override {
        gObjects.taskbar.reset();
        ResetAllState();
    }

    QWidget window;
};

TEST_F(TaskbarBus, PressesRunOnTheUiThreadInTheOrderTheyCame) {
    ASSERT_EQ(desktop::SetupThumbnailToolbar(&window), desktop::kTaskbarOk);
    Client client;
    // A full round trip before the burst: it shows the player answers and that Next is usable once
    // the toolbar exists.
    EXPECT_EQ(client.Property(QStringLiteral("CanGoNext")).toBool(), true);
    // A burst of presses, none waiting for the one before.
    const struct {
        const char* method;
        int argument;
    } presses[] = {{"Next", 30}, {"Previous", 10},  {"PlayPause", 20}, {"Next", 30},
                   {"Next", 30}, {"PlayPause", 20}, {"Previous", 10},  {"Next", 30}};
    std::vector<int> expected;
    // Four rounds of eight give 32 presses, each sent with Send so none waits for the reply to the
    // one before; expected gains the matching argument for each.
    for (int round = 0; round < 4; ++round) {
        for (const auto& press : presses) {
            client.Send(kPlayer, QString::fromLatin1(press.method));
            expected.push_back(press.argument);
        }
    }
    // Waits until as many presses have run as were sent; the comparison then checks their order,
    // and the flag checks that none ran off the UI thread.
    EXPECT_TRUE(WaitFor([&] { return gPressed.size() == expected.size(); }));
    EXPECT_EQ(gPressed, expected);
    EXPECT_FALSE(gPressedOffUiThread);
}

TEST_F(TaskbarBus, PlayAndPausePressOnlyWhenTheyChangeTheState) {
    ASSERT_EQ(desktop::SetupThumbnailToolbar(&window), desktop::kTaskbarOk);
    Client client;
    // With the play state shown as playing, Play presses nothing and Pause presses button 2; after
    // the state is shown as paused, the reverse holds.
    desktop::ShowTaskbarPlayState(&window, true);
    client.Call(kPlayer, QStringLiteral("Play"));   // already playing: nothing
    client.Call(kPlayer, QStringLiteral("Pause"));  // pauses
    desktop::ShowTaskbarPlayState(&window, false);
    client.Call(kPlayer, QStringLiteral("Pause"));  // already paused: nothing
    client.Call(kPlayer, QStringLiteral("Play"));   // resumes
    // The wait's result is not checked: if the presses never come, the comparison below fails
    // instead; exactly two presses of 20 are expected, the pause and the resume.
    WaitFor([] { return gPressed.size() >= 2; });
    EXPECT_EQ(gPressed, (std::vector<int>{20, 20}));
}

TEST_F(TaskbarBus, DisabledOrMissingButtonsIgnorePresses) {
    Client client;
    // Before the buttons exist nothing can be pressed.
    EXPECT_EQ(client.Property(QStringLiteral("CanGoNext")).toBool(), false);
    client.Call(kPlayer, QStringLiteral("Next"));
    // The last list marks the third button, the one Next presses, so CanGoNext stays false and
    // Next presses nothing, while Previous presses button 1.
    ASSERT_EQ(desktop::AddThumbnailButtons(&window, {QIcon(), QIcon(), QIcon()}, {}, false, {0, 0, 1}),
              desktop::kTaskbarOk);
    EXPECT_EQ(client.Property(QStringLiteral("CanGoNext")).toBool(), false);
    client.Call(kPlayer, QStringLiteral("Next"));
    client.Call(kPlayer, QStringLiteral("Previous"));
    WaitFor([] { return !gPressed.empty(); });
    EXPECT_EQ(gPressed, std::vector<int>{10});
    // The buttons are added once.
    EXPECT_EQ(desktop::SetupThumbnailToolbar(&window), desktop::kCallFailed);
}

TEST_F(TaskbarBus, MetadataDescribesEachSongStartAndChangesGoOutTogether) {
    ASSERT_EQ(desktop::SetupThumbnailToolbar(&window), desktop::kTaskbarOk);
    Client client;
    EXPECT_EQ(client.Property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
    EXPECT_EQ(client.Property(QStringLiteral("CanRaise"), mpristest::kRoot).toBool(), true);
    EXPECT_EQ(client.Property(QStringLiteral("Identity"), mpristest::kRoot).toString(), QStringLiteral("Zarvo音乐"));
    EXPECT_EQ(client.Property(QStringLiteral("DesktopEntry"), mpristest::kRoot).toString(), QStringLiteral("zarvo"));
    client.changes.clear();

    // A song start as the playback routines make it: track, cover, state.
    const std::string cover = "/tmp/封面 #1%.dpc";
    gObjects.taskbar->SetTrack(QStringLiteral("晴天"), QStringLiteral("周杰伦"), 269'000'000);
    desktop::ShowTaskbarCover(cover);
    desktop::ShowTaskbarPlayState(&window, true);
    const QVariantMap first = client.Metadata();
    EXPECT_EQ(first.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("晴天"));
    EXPECT_EQ(first.value(QStringLiteral("xesam:artist")).toStringList(), QStringList{QStringLiteral("周杰伦")});
    EXPECT_EQ(first.value(QStringLiteral("mpris:length")).toLongLong(), 269'000'000);
    const QUrl art(first.value(QStringLiteral("mpris:artUrl")).toString());
    EXPECT_TRUE(art.isValid());
    EXPECT_EQ(art.toLocalFile().toStdString(), cover);
    // After the first signal, pending events are processed so that any further signal would have
    // arrived; a count of one shows title, cover and state went out together.
    ASSERT_TRUE(WaitFor([&] { return !client.changes.empty(); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(client.changes.size(), 1u) << "one signal for the whole song start";
    EXPECT_EQ(client.changes[0].value(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
    EXPECT_EQ(client.changes[0].value(QStringLiteral("Metadata")).toMap(), first);

    // The same song again, then a song of unknown length without a cover:
    // each start has a track id of its own.
    gObjects.taskbar->SetTrack(QStringLiteral("晴天"), QStringLiteral("周杰伦"), 269'000'000);
    const QVariantMap again = client.Metadata();
    // A length of 0 leaves mpris:length out, and no cover is set after this SetTrack, so the
    // earlier cover is not carried over.
    gObjects.taskbar->SetTrack(QStringLiteral("纯音乐"), QStringLiteral("未和艺术家"), 0);
    const QVariantMap third = client.Metadata();
    EXPECT_NE(Client::TrackId(again), Client::TrackId(first));
    EXPECT_NE(Client::TrackId(third), Client::TrackId(again));
    EXPECT_FALSE(third.contains(QStringLiteral("mpris:length")));
    EXPECT_FALSE(third.contains(QStringLiteral("mpris:artUrl")));

    desktop::ShowTaskbarPlayState(&window, false);
    EXPECT_EQ(client.Property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));
    EXPECT_EQ(gObjects.taskbar->Button(2).Tip, QStringLiteral("继续"));

    // No length means no fraction to compute, yet the call still succeeds.
    EXPECT_EQ(desktop::SetTaskbarProgress(&window, 30, 0), desktop::kTaskbarOk);  // no length: an empty bar
    // Leaving the progress state reads as stopped: the status is Stopped, the metadata has no
    // title and the position is 0.
    EXPECT_EQ(desktop::SetTaskbarProgressState(&window, desktop::kTaskbarNoProgress), desktop::kTaskbarOk);
    EXPECT_EQ(client.Property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
    const QVariantMap stopped = client.Metadata();
    EXPECT_FALSE(stopped.contains(QStringLiteral("xesam:title")));
    EXPECT_EQ(client.Property(QStringLiteral("Position")).toLongLong(), 0);
}

// The play clock sets the bar twice a second; the launcher hears of it
// when it moved by a hundredth, went back, reached the end or changed state.
TEST_F(TaskbarBus, TheLauncherBarIsSentWhenItMovesByAHundredth) {
    ASSERT_EQ(desktop::SetupThumbnailToolbar(&window), desktop::kTaskbarOk);
    Client client;
    EXPECT_EQ(desktop::SetTaskbarProgressState(&window, desktop::kTaskbarNormal), desktop::kTaskbarOk);
    // 31 calls in steps of a thousandth: 0.000 is sent, 0.001 to 0.009 are not, 0.010 is sent and
    // so on, giving 0.0, 0.01, 0.02 and 0.03.
    for (int done = 0; done <= 30; ++done) desktop::SetTaskbarProgress(&window, done, 1000);
    // A step back is sent although it is smaller than a hundredth, the end (1.0) is sent, and the
    // no-progress state arrives as -1, a hidden bar.
    desktop::SetTaskbarProgress(&window, 5, 1000);  // a seek back
    desktop::SetTaskbarProgress(&window, 1000, 1000);
    EXPECT_EQ(desktop::SetTaskbarProgressState(&window, desktop::kTaskbarNoProgress), desktop::kTaskbarOk);
    const std::vector<double> expected{0.0, 0.01, 0.02, 0.03, 0.005, 1.0, -1.0};
    ASSERT_TRUE(WaitFor([&] { return client.launcherBars.size() >= expected.size(); }));
    ASSERT_EQ(client.launcherBars.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_DOUBLE_EQ(client.launcherBars[i], expected[i]) << i;
}

TEST(TaskbarWithoutBus, EveryCallReportsNoInterface) {
    gObjects.taskbar = std::make_unique<TaskbarButtonList>();
    // The socket path does not exist, so this connection never connects and the taskbar object has
    // no interface behind it.
    gObjects.taskbar->ConstructOn(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/zarvo-bus"),
                                                                QStringLiteral("taskbar-dead")));
    QWidget window;
    const TaskbarButtonList::ThumbButtonRecord record;
    TaskbarButtonList& taskbar = *gObjects.taskbar;
    EXPECT_FALSE(desktop::InitTaskbarList());
    // Every call, the helpers as well as the object's own members, must report kNoInterface rather
    // than fail in some other way.
    for (const int result :
         {taskbar.HrInit(), taskbar.SetProgressValue(&window, 1, 2), taskbar.SetProgressState(&window, 2),
          taskbar.RegisterTab(&window, &window), taskbar.UnregisterTab(&window), taskbar.SetTabOrder(&window, nullptr),
          taskbar.SetTabActive(&window, &window, 0), taskbar.ThumbBarAddButtons(&window, 1, &record),
          taskbar.ThumbBarUpdateButtons(&window, 1, &record), taskbar.ThumbBarSetImageList(&window, nullptr),
          taskbar.SetOverlayIcon(&window, QIcon(), QString()), taskbar.SetThumbnailTooltip(&window, QString()),
          taskbar.SetThumbnailClip(&window, QRect()), taskbar.SetTrack(QString(), QString(), 0),
          taskbar.SetTrackCover(QString()), desktop::SetupThumbnailToolbar(&window),
          desktop::UpdateThumbnailButton(&window, 2, QIcon(), QStringLiteral("暂停")),
          desktop::SetTaskbarProgressState(&window, 2), desktop::SetTaskbarProgress(&window, 1, 2)})
        EXPECT_EQ(result, desktop::kNoInterface);
    // Release has nothing to release here and must not fail.
    taskbar.Release();  // nothing to release
    gObjects.taskbar.reset();
    // Drops the named dead connection so that it does not outlive the test.
    QDBusConnection::disconnectFromBus(QStringLiteral("taskbar-dead"));
}

}  // namespace
