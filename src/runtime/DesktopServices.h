// The services the program takes from the desktop: message boxes, file,
// folder, font and colour dialogs, the clipboard, starting programs, the file
// manager, the trash and the browser. Everything goes through one interface
// so that tests can put a recording fake in place of the real desktop.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace runtime {

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageIcon { None, Information, Question, Exclamation, Error };
enum class MessageAnswer { Ok, Cancel, Yes, No };

class DesktopServices {
public:
    virtual ~DesktopServices() = default;

    virtual MessageAnswer MessageBox(QWidget* parent, const QString& text, const QString& title, MessageButtons buttons,
                                     MessageIcon icon) = 0;
    // Multi-select open-file dialog; `filter` in Qt's form ("音频文件 (*.mp3 *.flac)").
    // Paths come back as the file system's bytes; an empty list when cancelled.
    virtual std::vector<std::string> OpenFiles(QWidget* parent, const QString& title, const QString& filter) = 0;
    // Folder browser; an empty path when cancelled.
    virtual std::string BrowseFolder(QWidget* parent, const QString& title) = 0;
    virtual std::optional<QFont> ChooseFont(QWidget* parent, const QFont& initial) = 0;
    virtual std::optional<QColor> ChooseColour(QWidget* parent, const QColor& initial) = 0;

    virtual void SetClipboardText(const QString& text) = 0;
    virtual QString ClipboardText() = 0;

    // Starts a program without waiting for it; false when it cannot start.
    virtual bool RunCommand(const std::string& program, const QStringList& arguments) = 0;
    // Opens the file manager on the file's folder with the file selected.
    virtual bool ShowInFileManager(const std::string& path) = 0;
    // Moves a file to the user's trash; false (and the file left in place) on failure.
    virtual bool MoveToTrash(const std::string& path) = 0;
    virtual bool OpenUrl(const QString& url) = 0;
};

// The services in use: the real desktop unless a test installed another.
DesktopServices& Desktop();
// Installs `services` (not owned) in place of the real desktop; nullptr restores it.
void SetDesktopServices(DesktopServices* services);

// Turns a path held as the file system's bytes into a QString for Qt and back.
QString PathToQString(const std::string& path);
std::string PathFromQString(const QString& path);

}  // namespace runtime
