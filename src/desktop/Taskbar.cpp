/*
 * Connects the main window's taskbar buttons and play state to gObjects.taskbar. Button routines
 * and their arguments are kept per slot in gWindows. SubclassWindow makes a window the receiver:
 * it installs OnThumbButtonPressed as the click handler, a raise handler and PlayingPosition as
 * the position source, then publishes the taskbar object. Presses are queued on that window and
 * run later, in order. The Show* functions turn playback events into taskbar calls, and the button
 * and progress calls return the taskbar's result, or kNoInterface when there is no taskbar.
 */
#include "desktop/Taskbar.h"

#include "audio/AudioEngine.h"
#include "desktop/TaskbarButtonList.h"

#include <QEvent>
#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <cmath>
#include <filesystem>

namespace desktop {
namespace {

// Stands for the subclassed window procedure: drops the button presses
// when the window goes away.
class PressReceiver : public QObject {
public:
    using QObject::QObject;

protected:
    // Only the subclassed window's Close or DeferredDelete clears the click handler, so later
    // presses reach no routine; the event itself always passes on unfiltered.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close || event->type() == QEvent::DeferredDelete) {
            if (gObjects.taskbar && gWindows.subclassedWindow.window == watched)
                gObjects.taskbar->SetClickHandler(nullptr);
        }
        return QObject::eventFilter(watched, event);
    }
};

// Where the playing stream is, in microseconds.
int64_t PlayingPosition() {
    // Zero without an audio engine or a stream; a non-positive byte position also gives 0.
    if (!gObjects.audio || gPlayback.stream == 0) return 0;
    const int64_t bytes = gObjects.audio->GetPosition(gPlayback.stream);
    // Bytes become seconds through the stream, then microseconds rounded: e.g. 2.5 s gives
    // 2500000.
    return bytes > 0 ? std::llround(gObjects.audio->BytesToSeconds(gPlayback.stream, bytes) * 1e6) : 0;
}

// Relative to the current folder: e.g. a name n gives ZVpng/n.ico.
QString ButtonIconPath(const char* name) { return QStringLiteral("ZVpng/%1.ico").arg(QString::fromUtf8(name)); }

TaskbarButtonList::ThumbButtonRecord Record(int id, const QIcon& icon, const QString& tip, int flag) {
    TaskbarButtonList::ThumbButtonRecord record;
    record.Mask = 0xE;
    record.Id = static_cast<uint32_t>(id);
    record.Icon = icon;
    record.Tip = tip;
    // Any non-zero flag is stored as 1; the bus side treats a button whose Flags is non-zero as
    // disabled.
    record.Flags = flag != 0 ? 1 : 0;
    return record;
}

}  // namespace

bool InitTaskbarList() { return gObjects.taskbar && gObjects.taskbar->IsReady(); }

void SetThumbButton(int n, ThumbButtonCallback routine, std::optional<int> argument) {
    // Slots 1..3 map to indices 0..2 and out-of-range n is ignored; a missing argument is stored
    // as kNoThumbArgument.
    if (n < 1 || n > kThumbButtonCount) return;
    gWindows.thumbButtonCallbacks[size_t(n - 1)] = routine;
    gWindows.thumbButtonArgs[size_t(n - 1)] = argument.value_or(kNoThumbArgument);
}

void OnThumbButtonPressed(int id) {
    if (id < 1 || id > kThumbButtonCount) return;
    const ThumbButtonCallback routine = gWindows.thumbButtonCallbacks[size_t(id - 1)];
    const int argument = gWindows.thumbButtonArgs[size_t(id - 1)];
    if (routine == nullptr) return;
    // A routine without an argument gets the "none" value and ignores it.
    // Queued calls to one receiver run in the order they were posted; the
    // press's own call returns at once. The window is the receiver: a
    // press still queued when it goes is dropped with it.
    QWidget* window = gWindows.subclassedWindow.window;
    // Without a subclassed window there is no receiver, so the press is dropped.
    if (window == nullptr) return;
    QMetaObject::invokeMethod(
        window, [routine, argument] { routine(argument); }, Qt::QueuedConnection);
}

void RaiseWindow(QWidget* window) {
    if (window == nullptr) return;
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

void ShowTaskbarTrack(const QString& title, const QString& artist, int stream) {
    if (!gObjects.taskbar) return;
    // The length stays 0 without an engine, a stream or a positive byte length, and the taskbar
    // then leaves it out of the metadata.
    int64_t lengthUs = 0;
    if (gObjects.audio && stream != 0) {
        const int64_t bytes = gObjects.audio->GetLengthBytes(stream);
        if (bytes > 0) lengthUs = std::llround(gObjects.audio->BytesToSeconds(stream, bytes) * 1e6);
    }
    gObjects.taskbar->SetTrack(title, artist, lengthUs);
}

void ShowTaskbarTrackNames(const QString& title, const QString& artist) {
    if (gObjects.taskbar) gObjects.taskbar->RenameTrack(title, artist);
}

void ShowTaskbarSeek() {
    if (gObjects.taskbar) gObjects.taskbar->NotifySeeked();
}

void ShowTaskbarVolume(int percent) {
    // 0..100 becomes 0..1, e.g. 75 gives 0.75; the taskbar clamps values outside that range.
    if (gObjects.taskbar) gObjects.taskbar->SetVolume(percent / 100.0);
}

void ShowTaskbarCover(const std::string& path) {
    if (!gObjects.taskbar) return;
    // File names are bytes: each one outside the unreserved set is
    // percent-encoded, so any name gives a valid address.
    std::error_code error;
    // An empty path stays empty and clears the cover; any other path is made absolute before
    // encoding.
    const std::string absolute = path.empty() ? path : std::filesystem::absolute(path, error).string();
    const QByteArray bytes(absolute.data(), qsizetype(absolute.size()));
    gObjects.taskbar->SetTrackCover(path.empty() ? QString()
                                                 : QStringLiteral("file://") +
                                                       QString::fromLatin1(QUrl::toPercentEncoding(bytes, "/")));
}

void SubclassWindow(QWidget* window) {
    if (window == nullptr || !gObjects.taskbar) return;
    // Stored first because the raise handler and the press queueing both read
    // gWindows.subclassedWindow later.
    gWindows.subclassedWindow = UnitRef{window, QString()};
    // The filter is parented to the window, so it is destroyed with it.
    window->installEventFilter(new PressReceiver(window));
    gObjects.taskbar->SetClickHandler(&OnThumbButtonPressed);
    gObjects.taskbar->SetRaiseHandler([] { RaiseWindow(gWindows.subclassedWindow.window); });
    gObjects.taskbar->SetPositionSource(&PlayingPosition);
    // The window exists, so its taskbar entry does: publish it now.
    gObjects.taskbar->HrInit();
}

QIcon LoadIconFile(const QString& path) {
    // Relative paths are taken against the current folder.
    if (!QFileInfo(path).isFile()) return QIcon();
    return QIcon(path);
}

int SetupThumbnailToolbar(QWidget* window) {
    const std::vector<QIcon> icons{LoadIconFile(ButtonIconPath("上一个")), LoadIconFile(ButtonIconPath("播放")),
                                   LoadIconFile(ButtonIconPath("下一个"))};
    const QStringList tips{QStringLiteral("上一首"), QStringLiteral("播放/暂停"), QStringLiteral("下一首")};
    // Ids run 1..3 in vector order, so previous, play/pause and next land on the ids the bus
    // methods press; all three start enabled with flags 0.
    return AddThumbnailButtons(window, icons, tips, true, {0, 0, 0});
}

int AddThumbnailButtons(QWidget* window, const std::vector<QIcon>& icons, const QStringList& tips, bool tipsGiven,
                        const std::vector<int>& flags) {
    if (!gObjects.taskbar) return kNoInterface;
    std::vector<TaskbarButtonList::ThumbButtonRecord> records;
    // Each icon becomes a record with id i + 1; missing tips or flags default to empty and 0, and
    // the taskbar rejects more than three records.
    for (size_t i = 0; i < icons.size(); ++i) {
        const QString tip = tipsGiven && qsizetype(i) < tips.size() ? tips[qsizetype(i)] : QString();
        records.push_back(Record(int(i + 1), icons[i], tip, i < flags.size() ? flags[i] : 0));
    }
    return gObjects.taskbar->ThumbBarAddButtons(window, int(records.size()), records.data());
}

int UpdateThumbnailButton(QWidget* window, int id, const QIcon& icon, const QString& tip, int flag) {
    if (!gObjects.taskbar) return kNoInterface;
    const TaskbarButtonList::ThumbButtonRecord record = Record(id, icon, tip, flag);
    // Only the given button is replaced; the taskbar fails this call unless the buttons were added
    // first.
    return gObjects.taskbar->ThumbBarUpdateButtons(window, 1, &record);
}

int SetTaskbarProgressState(QWidget* window, int state) {
    return gObjects.taskbar ? gObjects.taskbar->SetProgressState(window, state) : kNoInterface;
}

int SetTaskbarProgress(QWidget* window, int32_t completed, int32_t total) {
    // Widened to 64 bits; the taskbar turns the pair into a fraction itself.
    return gObjects.taskbar ? gObjects.taskbar->SetProgressValue(window, int64_t{completed}, int64_t{total})
                            : kNoInterface;
}

void ShowTaskbarPlayState(QWidget* window, bool playing) {
    if (playing)
        UpdateThumbnailButton(window, 2, LoadIconFile(ButtonIconPath("暂停")), QStringLiteral("暂停"));
    else
        UpdateThumbnailButton(window, 2, LoadIconFile(ButtonIconPath("播放")), QStringLiteral("继续"));
    // The state change also makes the bus side report a new PlaybackStatus and resend the launcher
    // progress at once.
    SetTaskbarProgressState(window, playing ? kTaskbarNormal : kTaskbarPaused);
}

}  // namespace desktop
