// Showing a file in the file manager over D-Bus, against a file manager
// service this test puts on its private session bus.
#include "runtime/QtDesktopServices.h"

#include "QtPrinting.h"
#include "WaitFor.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QUrl>
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;

public slots:
    void ShowItems(const QStringList& uris, const QString&) { shown += uris; }
};

}  // namespace

TEST(FileManagerBus, ShowsTheFileSelectedThroughShowItems) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) GTEST_SKIP() << "no session bus";
    FakeFileManager manager;
    ASSERT_TRUE(
        bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    QTemporaryDir dir;
    const QString song = dir.filePath(QStringLiteral("晴天 1.mp3"));
    QFile(song).open(QIODevice::WriteOnly);
    runtime::QtDesktopServices desktop;
    EXPECT_TRUE(desktop.ShowInFileManager(runtime::PathFromQString(song)));

    // The call is asynchronous: the window stays responsive while the file
    // manager starts.
    uitest::WaitFor([&] { return !manager.shown.isEmpty(); });
    EXPECT_EQ(manager.shown, QStringList{QUrl::fromLocalFile(song).toString()});

    bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
}

#include "FileManagerBusTest.moc"
