/*
 * Implements DesktopServices with Qt's standard dialogs, the clipboard, QProcess, QDesktopServices
 * and the session D-Bus, with trashing handed to base::MoveToTrash. Small helpers translate the
 * runtime's button, icon and answer enums to and from QMessageBox's. Desktop() hands out one
 * function-local QtDesktopServices unless SetDesktopServices installed another, and paths cross
 * between std::string and QString through QFile's file name encoding.
 */
#include "runtime/QtDesktopServices.h"

#include "base/Trash.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

namespace runtime {

namespace {

// The return after each switch covers values outside the enum.
QMessageBox::StandardButtons ToQt(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok:
            return QMessageBox::Ok;
        case MessageButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MessageButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon ToQt(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::None:
            return QMessageBox::NoIcon;
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::Exclamation:
            return QMessageBox::Warning;
        case MessageIcon::Error:
            return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// Any result other than Ok, Yes or No reads as Cancel.
MessageAnswer FromQt(int button) {
    switch (button) {
        case QMessageBox::Ok:
            return MessageAnswer::Ok;
        case QMessageBox::Yes:
            return MessageAnswer::Yes;
        case QMessageBox::No:
            return MessageAnswer::No;
        default:
            return MessageAnswer::Cancel;
    }
}

const QString kFileManagerService = QStringLiteral("org.freedesktop.FileManager1");

// The file manager counts as present when it is registered now or the bus can start it on demand;
// the second check is a blocking call to the bus daemon. Without a session bus the answer is false
// and the caller falls back.
bool FileManagerOnBus(const QDBusConnection& bus) {
    if (!bus.isConnected()) return false;
    QDBusConnectionInterface* daemon = bus.interface();
    if (daemon->isServiceRegistered(kFileManagerService)) return true;
    const QDBusMessage reply = bus.call(
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames")));
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().first().toStringList().contains(kFileManagerService);
}

// The fallback opens only the containing folder, with nothing selected.
bool OpenFolderOf(const QString& file) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
}

}  // namespace

MessageAnswer QtDesktopServices::MessageBox(QWidget* parent, const QString& text, const QString& title,
                                            MessageButtons buttons, MessageIcon icon) {
    QMessageBox box(ToQt(icon), title, text, ToQt(buttons), parent);
    // exec runs the box modally and gives the standard button pressed.
    return FromQt(box.exec());
}

std::vector<std::string> QtDesktopServices::OpenFiles(QWidget* parent, const QString& title, const QString& filter) {
    std::vector<std::string> paths;
    // A cancelled dialog gives no names, hence an empty list.
    for (const QString& file : QFileDialog::getOpenFileNames(parent, title, QString(), filter))
        paths.push_back(PathFromQString(file));
    return paths;
}

std::string QtDesktopServices::BrowseFolder(QWidget* parent, const QString& title) {
    // Cancelling gives an empty QString and so an empty path.
    return PathFromQString(QFileDialog::getExistingDirectory(parent, title));
}

std::optional<QFont> QtDesktopServices::ChooseFont(QWidget* parent, const QFont& initial) {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, parent);
    // ok stays false when the dialog is cancelled.
    if (!ok) return std::nullopt;
    return font;
}

std::optional<QColor> QtDesktopServices::ChooseColour(QWidget* parent, const QColor& initial) {
    const QColor colour = QColorDialog::getColor(initial, parent);
    // getColor gives an invalid colour when cancelled.
    if (!colour.isValid()) return std::nullopt;
    return colour;
}

void QtDesktopServices::SetClipboardText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

QString QtDesktopServices::ClipboardText() { return QGuiApplication::clipboard()->text(); }

bool QtDesktopServices::RunCommand(const std::string& program, const QStringList& arguments) {
    if (program.empty()) return false;
    // startDetached does not wait for the program and passes the arguments to it as they are,
    // without a shell.
    return QProcess::startDetached(PathToQString(program), arguments);
}

bool QtDesktopServices::ShowInFileManager(const std::string& path) {
    // Made absolute so the file URL sent to the file manager is a full path.
    const QString file = QFileInfo(PathToQString(path)).absoluteFilePath();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!FileManagerOnBus(bus)) return OpenFolderOf(file);
    QDBusMessage call =
        QDBusMessage::createMethodCall(kFileManagerService, QStringLiteral("/org/freedesktop/FileManager1"),
                                       kFileManagerService, QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a startup id, left empty here.
    call << QStringList{QUrl::fromLocalFile(file).toString()} << QString();
    // Asynchronous: a file manager that starts slowly must not freeze the window.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), qApp);
    // The watcher, parented to qApp, deletes itself once the reply comes, and an error reply falls
    // back to opening the folder; true is returned as soon as the call is sent, so it does not
    // tell whether the file was shown.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, qApp, [file](QDBusPendingCallWatcher* w) {
        if (w->isError()) OpenFolderOf(file);
        w->deleteLater();
    });
    return true;
}

bool QtDesktopServices::MoveToTrash(const std::string& path) { return base::MoveToTrash(path); }

bool QtDesktopServices::OpenUrl(const QString& url) { return QDesktopServices::openUrl(QUrl(url)); }

namespace {
DesktopServices* gInstalled = nullptr;
}

DesktopServices& Desktop() {
    // Built on the first call and kept until the program ends; an installed service is only
    // pointed to, never owned.
    static QtDesktopServices real;
    return gInstalled ? *gInstalled : real;
}

void SetDesktopServices(DesktopServices* services) { gInstalled = services; }

// decodeName and encodeName are inverses, so a path can go to Qt and back.
QString PathToQString(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string PathFromQString(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace runtime
