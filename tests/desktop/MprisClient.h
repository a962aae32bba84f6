// A media control on a second connection to the session bus: calls go out
// asynchronously because the player answers from this same thread, and the
// player's PropertiesChanged and Seeked signals are kept in the order they
// came.
#pragma once

#include "desktop/TaskbarButtonList.h"

#include "../ui/WaitFor.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QObject>
#include <QVariantMap>

#include <vector>

namespace mpristest {

inline const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
inline const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");

using uitest::WaitFor;

class Client : public QObject {
    Q_OBJECT
public:
    Client() : bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("mpris-client"))) {
        bus.connect(QString(), QString::fromLatin1(desktop::kMprisPath),
                    QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), this,
                    SLOT(OnPropertiesChanged(QDBusMessage)));
        bus.connect(QString(), QString::fromLatin1(desktop::kMprisPath), kPlayer, QStringLiteral("Seeked"), this,
                    SLOT(OnSeeked(qlonglong)));
        bus.connect(QString(), QStringLiteral("/com/canonical/unity/launcherentry/zarvo"),
                    QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"), this,
                    SLOT(OnLauncherUpdate(QDBusMessage)));
    }
    ~Client() override { QDBusConnection::disconnectFromBus(QStringLiteral("mpris-client")); }

    QDBusPendingCall Send(const QString& interface, const QString& method, const QVariantList& args = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QString::fromLatin1(desktop::kMprisService), QString::fromLatin1(desktop::kMprisPath), interface, method);
        message.setArguments(args);
        return bus.asyncCall(message);
    }

    QDBusMessage Call(const QString& interface, const QString& method, const QVariantList& args = {}) {
        QDBusPendingCall pending = Send(interface, method, args);
        WaitFor([&] { return pending.isFinished(); });
        return pending.reply();
    }

    QVariant Property(const QString& name, const QString& interface = kPlayer) {
        const QDBusMessage reply =
            Call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), {interface, name});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
        return reply.arguments().first().value<QDBusVariant>().variant();
    }

    // Sets a property as a desktop volume control does; gives the reply (an
    // error message when the player refuses).
    QDBusMessage SetProperty(const QString& name, const QVariant& value, const QString& interface = kPlayer) {
        return Call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
                    {interface, name, QVariant::fromValue(QDBusVariant(value))});
    }

    QVariantMap Metadata() { return qdbus_cast<QVariantMap>(Property(QStringLiteral("Metadata"))); }

    static QString TrackId(const QVariantMap& metadata) {
        return qdbus_cast<QDBusObjectPath>(metadata.value(QStringLiteral("mpris:trackid"))).path();
    }

    // The changed player properties of every signal so far.
    std::vector<QVariantMap> changes;
    // The positions of every Seeked signal so far.
    std::vector<qlonglong> seeks;
    // The launcher bar of every launcher update so far (-1: no bar).
    std::vector<double> launcherBars;

    QDBusConnection bus;

private slots:
    void OnSeeked(qlonglong position) { seeks.push_back(position); }
    void OnLauncherUpdate(const QDBusMessage& message) {
        const QList<QVariant> args = message.arguments();
        if (args.size() < 2) return;
        const QVariantMap properties = qdbus_cast<QVariantMap>(args[1]);
        launcherBars.push_back(properties.value(QStringLiteral("progress-visible")).toBool()
                                   ? properties.value(QStringLiteral("progress")).toDouble()
                                   : -1.0);
    }
    void OnPropertiesChanged(const QDBusMessage& message) {
        const QList<QVariant> args = message.arguments();
        if (args.size() < 2 || args[0].toString() != kPlayer) return;
        QVariantMap changed = qdbus_cast<QVariantMap>(args[1]);
        if (changed.contains(QStringLiteral("Metadata")))
            changed[QStringLiteral("Metadata")] = qdbus_cast<QVariantMap>(changed.value(QStringLiteral("Metadata")));
        changes.push_back(changed);
    }
};

}  // namespace mpristest
