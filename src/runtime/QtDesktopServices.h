// The desktop services on a Linux desktop through Qt and D-Bus.
#pragma once

#include "runtime/DesktopServices.h"

namespace runtime {

// The DesktopServices that Desktop() uses when no other is installed: each override reaches the
// real desktop through Qt's dialogs and message boxes, the clipboard, QProcess, QDesktopServices
// or the session D-Bus, and trashing goes through base::MoveToTrash. It holds no state of its own.
class QtDesktopServices : public DesktopServices {
public:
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

}  // namespace runtime
