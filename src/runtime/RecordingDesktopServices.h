// Desktop services for tests: every call is recorded as one line of text and
// answered from values the test sets beforehand; nothing reaches the desktop.
#pragma once

#include "runtime/DesktopServices.h"

#include <deque>
#include <functional>

namespace runtime {

class RecordingDesktopServices : public DesktopServices {
public:
    // Each call appends a line: the service name and its arguments, joined by "|".
    QStringList calls;

    // Answers, used front first; when a queue is empty the defaults below apply.
    std::deque<MessageAnswer> messageAnswers;  // default: Cancel
    std::vector<std::string> filesToOpen;      // default: none (cancelled)
    std::string folderToBrowse;                // default: "" (cancelled)
    std::optional<QFont> fontToChoose;         // default: cancelled
    std::optional<QColor> colourToChoose;      // default: cancelled
    bool commandsStart = true;
    bool fileManagerShows = true;
    // MoveToTrash really removes the file when true (so callers see it gone);
    // false reports failure and leaves the file.
    bool trashSucceeds = true;
    bool urlsOpen = true;
    QString clipboard;
    // Runs inside each message box before it answers, as other events do
    // while a real one is open (a song ends, a row goes).
    std::function<void()> whileMessageBoxOpen;

    MessageAnswer MessageBox(QWidget* parent, const QString& text, const QString& title, MessageButtons buttons,
                             MessageIcon icon) override;
    std::vector<std::string> OpenFiles(QWidget* parent, const QString& title, const QString& filter) override;
    std::string BrowseFolder(QWidget* parent, const QString& title) override;
    std::optional<QFont> ChooseFont(QWidget* parent, const QFont& initial) override;
    std::optional<QColor> ChooseColour(QWidget* parent, const QColor& initial) override;
    void SetClipboardText(const QString& text) override;
    QString ClipboardText() override;
    bool RunCommand(const std::string& program, const QStringList& arguments) override;
    bool ShowInFileManager(const std::string& path) override;
    bool MoveToTrash(const std::string& path) override;
    bool OpenUrl(const QString& url) override;
};

// Installs a recording fake for the lifetime of the object.
class ScopedFakeDesktop {
public:
    ScopedFakeDesktop() { SetDesktopServices(&fake); }
    ~ScopedFakeDesktop() { SetDesktopServices(nullptr); }
    ScopedFakeDesktop(const ScopedFakeDesktop&) = delete;
    ScopedFakeDesktop& operator=(const ScopedFakeDesktop&) = delete;
    RecordingDesktopServices fake;
};

}  // namespace runtime
