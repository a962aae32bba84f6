/*
 * Each override appends one line to calls, the service name and its text arguments joined by "|",
 * then answers from the fields the test set. Dialog answers are used up: message answers leave the
 * front of the queue, and files, folder, font and colour are handed over and reset, so a second
 * dialog with no new value reads as cancelled. The flags answer without being reset, and
 * MoveToTrash alone touches the file system.
 */
#include "runtime/RecordingDesktopServices.h"

#include <cstdio>

namespace runtime {

namespace {

// These names go into the recorded lines: a yes/no question records
// "MessageBox|text|title|YesNo|Question".
QString ButtonsName(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok:
            return QStringLiteral("Ok");
        case MessageButtons::OkCancel:
            return QStringLiteral("OkCancel");
        case MessageButtons::YesNo:
            return QStringLiteral("YesNo");
        case MessageButtons::YesNoCancel:
            return QStringLiteral("YesNoCancel");
    }
    return {};
}

QString IconName(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::None:
            return QStringLiteral("None");
        case MessageIcon::Information:
            return QStringLiteral("Information");
        case MessageIcon::Question:
            return QStringLiteral("Question");
        case MessageIcon::Exclamation:
            return QStringLiteral("Exclamation");
        case MessageIcon::Error:
            return QStringLiteral("Error");
    }
    return {};
}

}  // namespace

MessageAnswer RecordingDesktopServices::MessageBox(QWidget*, const QString& text, const QString& title,
                                                   MessageButtons buttons, MessageIcon icon) {
    // The parent is not recorded.
    calls << QStringList{QStringLiteral("MessageBox"), text, title, ButtonsName(buttons), IconName(icon)}.join('|');
    // The hook runs after this call is recorded and before the answer is taken, so it may queue
    // answers or make calls that are recorded after this line.
    if (whileMessageBoxOpen) whileMessageBoxOpen();
    // With no queued answer the box reads as cancelled.
    if (messageAnswers.empty()) return MessageAnswer::Cancel;
    const MessageAnswer answer = messageAnswers.front();
    messageAnswers.pop_front();
    return answer;
}

std::vector<std::string> RecordingDesktopServices::OpenFiles(QWidget*, const QString& title, const QString& filter) {
    calls << QStringList{QStringLiteral("OpenFiles"), title, filter}.join('|');
    // std::exchange hands over what the test set and leaves the field empty.
    return std::exchange(filesToOpen, {});
}

std::string RecordingDesktopServices::BrowseFolder(QWidget*, const QString& title) {
    calls << QStringList{QStringLiteral("BrowseFolder"), title}.join('|');
    return std::exchange(folderToBrowse, {});
}

std::optional<QFont> RecordingDesktopServices::ChooseFont(QWidget*, const QFont& initial) {
    // Only the font's family is recorded.
    calls << QStringList{QStringLiteral("ChooseFont"), initial.family()}.join('|');
    return std::exchange(fontToChoose, std::nullopt);
}

std::optional<QColor> RecordingDesktopServices::ChooseColour(QWidget*, const QColor& initial) {
    // The colour is recorded by its name, in #rrggbb form.
    calls << QStringList{QStringLiteral("ChooseColour"), initial.name()}.join('|');
    return std::exchange(colourToChoose, std::nullopt);
}

void RecordingDesktopServices::SetClipboardText(const QString& text) {
    calls << QStringLiteral("SetClipboardText|") + text;
    // ClipboardText then gives this text back, or whatever the test put in clipboard.
    clipboard = text;
}

QString RecordingDesktopServices::ClipboardText() {
    calls << QStringLiteral("ClipboardText");
    return clipboard;
}

bool RecordingDesktopServices::RunCommand(const std::string& program, const QStringList& arguments) {
    // Each argument becomes its own field: program "prog" with arguments {"a", "b"} records
    // "RunCommand|prog|a|b".
    calls << (QStringList{QStringLiteral("RunCommand"), PathToQString(program)} + arguments).join('|');
    return commandsStart;
}

bool RecordingDesktopServices::ShowInFileManager(const std::string& path) {
    calls << QStringLiteral("ShowInFileManager|") + PathToQString(path);
    return fileManagerShows;
}

bool RecordingDesktopServices::MoveToTrash(const std::string& path) {
    calls << QStringLiteral("MoveToTrash|") + PathToQString(path);
    if (!trashSucceeds) return false;
    // With trashSucceeds set the file is really deleted, so the answer depends on std::remove: a
    // path that does not exist gives false.
    return std::remove(path.c_str()) == 0;
}

bool RecordingDesktopServices::OpenUrl(const QString& url) {
    calls << QStringLiteral("OpenUrl|") + url;
    // urlsOpen answers every call alike and is never reset.
    return urlsOpen;
}

}  // namespace runtime
