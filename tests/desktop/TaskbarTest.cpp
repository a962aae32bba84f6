// The taskbar object on a private session bus: media-control calls press
// the program's buttons, the player's status and metadata follow the play
// state, and without a bus every call reports that there is no interface.
#include "desktop/Taskbar.h"
#include "desktop/TaskbarButtonList.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

namespace {

const QString kService = QString::fromLatin1(desktop::kMprisService);
const QString kPath = QString::fromLatin1(desktop::kMprisPath);
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

std::mutex gPressLock;
std::multiset<int> gPressed;
bool gPressedOnUiThread = false;

void RecordPress(int argument)
{
    std::lock_guard lock(gPressLock);
    gPressed.insert(argument);
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        gPressedOnUiThread = true;
}

std::multiset<int> Pressed()
{
    std::lock_guard lock(gPressLock);
    return gPressed;
}

template <typename Done> void WaitFor(Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Calls on a second connection, asynchronously: the service answers from
// this same thread.
class Client {
public:
    Client() : bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("taskbar-client"))) {}
    ~Client() { QDBusConnection::disconnectFromBus(QStringLiteral("taskbar-client")); }

    QDBusMessage Call(const QString& interface, const QString& method, const QVariantList& args = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, interface, method);
        message.setArguments(args);
        QDBusPendingCall pending = bus.asyncCall(message);
        WaitFor([&] { return pending.isFinished(); });
        return pending.reply();
    }

    QVariant Property(const QString& name)
    {
        const QDBusMessage reply =
            Call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), {kPlayer, name});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().first().value<QDBusVariant>().variant();
    }

    QDBusConnection bus;
};

class TaskbarBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus";
        gTaskbar = std::make_unique<TaskbarButtonList>();
        gTaskbar->Construct();
        ASSERT_TRUE(desktop::InitTaskbarList());
        for (int n = 1; n <= kThumbButtonCount; ++n)
            desktop::SetThumbButton(n, &RecordPress, n * 10);
        desktop::SubclassWindow(&window);
        std::lock_guard lock(gPressLock);
        gPressed.clear();
        gPressedOnUiThread = false;
    }
    void TearDown() override
    {
        gTaskbar.reset();
        gSubclassedWindow = {};
    }

    QWidget window;
};

TEST_F(TaskbarBus, MediaControlsPressTheButtonsOnThreadsOfTheirOwn)
{
    ASSERT_EQ(desktop::SetupThumbnailToolbar(&window), desktop::kTaskbarOk);
    Client client;
    EXPECT_EQ(client.Property(QStringLiteral("CanGoNext")).toBool(), true);
    for (const char* method : {"Previous", "PlayPause", "Next"})
        EXPECT_EQ(client.Call(kPlayer, QString::fromLatin1(method)).type(), QDBusMessage::ReplyMessage) << method;
    WaitFor([] { return Pressed().size() == 3; });
    EXPECT_EQ(Pressed(), (std::multiset<int>{10, 20, 30}));
    EXPECT_FALSE(gPressedOnUiThread);
}

TEST_F(TaskbarBus, PlayAndPausePressOnlyWhenTheyChangeTheState)
{
    ASSERT_EQ(desktop::SetupThumbnailToolbar(&window), desktop::kTaskbarOk);
    Client client;
    desktop::ShowTaskbarPlayState(&window, true);
    client.Call(kPlayer, QStringLiteral("Play"));    // already playing: nothing
    client.Call(kPlayer, QStringLiteral("Pause"));   // pauses
    desktop::ShowTaskbarPlayState(&window, false);
    client.Call(kPlayer, QStringLiteral("Pause"));   // already paused: nothing
    client.Call(kPlayer, QStringLiteral("Play"));    // resumes
    WaitFor([] { return Pressed().size() >= 2; });
    EXPECT_EQ(Pressed(), (std::multiset<int>{20, 20}));
}

TEST_F(TaskbarBus, DisabledOrMissingButtonsIgnorePresses)
{
    Client client;
    // Before the buttons exist nothing can be pressed.
    EXPECT_EQ(client.Property(QStringLiteral("CanGoNext")).toBool(), false);
    client.Call(kPlayer, QStringLiteral("Next"));
    ASSERT_EQ(desktop::AddThumbnailButtons(&window, {QIcon(), QIcon(), QIcon()}, {}, false, {0, 0, 1}),
              desktop::kTaskbarOk);
    EXPECT_EQ(client.Property(QStringLiteral("CanGoNext")).toBool(), false);
    client.Call(kPlayer, QStringLiteral("Next"));
    client.Call(kPlayer, QStringLiteral("Previous"));
    WaitFor([] { return !Pressed().empty(); });
    EXPECT_EQ(Pressed(), std::multiset<int>{10});
    // The buttons are added once.
    EXPECT_EQ(desktop::SetupThumbnailToolbar(&window), desktop::kCallFailed);
}

TEST_F(TaskbarBus, StatusAndMetadataFollowThePlayState)
{
    ASSERT_EQ(desktop::SetupThumbnailToolbar(&window), desktop::kTaskbarOk);
    Client client;
    EXPECT_EQ(client.Property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));

    window.setWindowTitle(QStringLiteral("周杰伦 - 晴天"));
    desktop::ShowTaskbarPlayState(&window, true);
    EXPECT_EQ(client.Property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
    EXPECT_EQ(gTaskbar->Button(2).Tip, QStringLiteral("暂停"));
    const QVariantMap playing = qdbus_cast<QVariantMap>(client.Property(QStringLiteral("Metadata")));
    EXPECT_EQ(playing.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("周杰伦 - 晴天"));

    desktop::ShowTaskbarPlayState(&window, false);
    EXPECT_EQ(client.Property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));
    EXPECT_EQ(gTaskbar->Button(2).Tip, QStringLiteral("继续"));

    EXPECT_EQ(desktop::SetTaskbarProgress(&window, 30, 0), desktop::kTaskbarOk);  // no length: an empty bar
    EXPECT_EQ(desktop::SetTaskbarProgressState(&window, desktop::kTaskbarNoProgress), desktop::kTaskbarOk);
    EXPECT_EQ(client.Property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
    const QVariantMap stopped = qdbus_cast<QVariantMap>(client.Property(QStringLiteral("Metadata")));
    EXPECT_FALSE(stopped.contains(QStringLiteral("xesam:title")));
}

TEST(TaskbarWithoutBus, EveryCallReportsNoInterface)
{
    gTaskbar = std::make_unique<TaskbarButtonList>();
    gTaskbar->ConstructOn(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/zarvo-bus"),
                                                        QStringLiteral("taskbar-dead")));
    QWidget window;
    const TaskbarButtonList::ThumbButtonRecord record;
    TaskbarButtonList& taskbar = *gTaskbar;
    EXPECT_FALSE(desktop::InitTaskbarList());
    for (const int result :
         {taskbar.HrInit(), taskbar.SetProgressValue(&window, 1, 2), taskbar.SetProgressState(&window, 2),
          taskbar.RegisterTab(&window, &window), taskbar.UnregisterTab(&window), taskbar.SetTabOrder(&window, nullptr),
          taskbar.SetTabActive(&window, &window, 0), taskbar.ThumbBarAddButtons(&window, 1, &record),
          taskbar.ThumbBarUpdateButtons(&window, 1, &record), taskbar.ThumbBarSetImageList(&window, nullptr),
          taskbar.SetOverlayIcon(&window, QIcon(), QString()), taskbar.SetThumbnailTooltip(&window, QString()),
          taskbar.SetThumbnailClip(&window, QRect()), desktop::SetupThumbnailToolbar(&window),
          desktop::UpdateThumbnailButton(&window, 2, QIcon(), QStringLiteral("暂停")),
          desktop::SetTaskbarProgressState(&window, 2), desktop::SetTaskbarProgress(&window, 1, 2)})
        EXPECT_EQ(result, desktop::kNoInterface);
    taskbar.Release();  // nothing to release
    gTaskbar.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("taskbar-dead"));
}

} // namespace
