// The taskbar integration object: the play state and progress of the main
// window and its previous / play-pause / next buttons, published on the
// session bus. Media controls of the desktop reach the buttons through the
// MPRIS2 interface (org.mpris.MediaPlayer2.zarvo); docks and task bars show
// the progress through the LauncherEntry signal of the program's desktop
// entry. Without a session bus there is no interface: every operation then
// returns kNoInterface and does nothing.
#pragma once

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QDBusConnection;

namespace desktop {

// One taskbar button as the program describes it.
struct ThumbButtonRecord {
    uint32_t Mask = 0xE;  // icon, tip and flags valid
    uint32_t Id = 0;      // button number 1..3
    uint32_t Bitmap = 0;
    QIcon Icon;
    QString Tip;         // at most 259 characters are kept
    uint32_t Flags = 0;  // 0 enabled, 1 disabled
};

// Progress states of the playback routines.
enum TaskbarProgressState : int {
    kTaskbarNoProgress = 0,
    kTaskbarIndeterminate = 1,
    kTaskbarNormal = 2,
    kTaskbarError = 4,
    kTaskbarPaused = 8,
};

// Results: 0 success, kNoInterface without a bus, kCallFailed when the bus
// refused a registration.
constexpr int kTaskbarOk = 0;
constexpr int kNoInterface = -1;
constexpr int kCallFailed = static_cast<int>(0x80004005u);
constexpr int kNotSupported = static_cast<int>(0x80004001u);
constexpr int kThumbTipLimit = 259;

// The bus names the taskbar object publishes.
inline constexpr char kMprisService[] = "org.mpris.MediaPlayer2.zarvo";
inline constexpr char kMprisPath[] = "/org/mpris/MediaPlayer2";
inline constexpr char kDesktopEntry[] = "zarvo";

}  // namespace desktop

// Kept outside the namespace: the globals declare it by this name.
class TaskbarButtonList {
public:
    using ThumbButtonRecord = desktop::ThumbButtonRecord;

public:
    // Routine run when a button (1..3) is pressed from the desktop.
    using ClickHandler = std::function<void(int id)>;

    TaskbarButtonList();
    ~TaskbarButtonList();
    TaskbarButtonList(const TaskbarButtonList&) = delete;
    TaskbarButtonList& operator=(const TaskbarButtonList&) = delete;

    // Connects to the session bus; without one there is no interface.
    void Construct();
    // The same on a given connection (tests hand in a private or a dead one).
    void ConstructOn(const QDBusConnection& bus);
    // Withdraws the service and drops the interface.
    void Release();
    bool IsReady() const;
    bool HasInterface() const { return IsReady(); }

    // Publishes the player object and its name (again after a bus restart).
    int HrInit();
    int SetProgressValue(QWidget* window, int64_t completed, int64_t total);
    int SetProgressState(QWidget* window, int state);
    int RegisterTab(QWidget* tab, QWidget* mdi);
    int UnregisterTab(QWidget* tab);
    int SetTabOrder(QWidget* tab, QWidget* insertBefore);
    int SetTabActive(QWidget* tab, QWidget* mdi, uint32_t reserved);
    int ThumbBarAddButtons(QWidget* window, int count, const ThumbButtonRecord* buttons);
    int ThumbBarUpdateButtons(QWidget* window, int count, const ThumbButtonRecord* buttons);
    int ThumbBarSetImageList(QWidget* window, void* imageList);
    int SetOverlayIcon(QWidget* window, const QIcon& icon, const QString& description);
    int SetThumbnailTooltip(QWidget* window, const QString& tip);
    int SetThumbnailClip(QWidget* window, const QRect& clip);

    void SetClickHandler(ClickHandler handler);

    // The song that has just started, as media controls show it: a track id
    // of its own, title, artist and length in microseconds (0: unknown).
    int SetTrack(const QString& title, const QString& artist, int64_t lengthUs);
    // The playing song was given another title or artist (its tags were
    // saved): the same track, so its id, length and cover stay; media
    // controls hear of it when a name changed.
    int RenameTrack(const QString& title, const QString& artist);
    // The cover shown for that song as a file:// address; empty: none.
    int SetTrackCover(const QString& artUrl);
    // The player's volume (0..1), kept while there is no interface too;
    // media controls hear of each change.
    void SetVolume(double volume);
    // What a media control's setting of Volume does: the routine gets the
    // wanted volume clamped to 0..1 (values that are no number are
    // dropped); without one the setting changes nothing.
    void SetVolumeHandler(std::function<void(double)> handler);
    // Where the play position (microseconds) is read when asked for.
    void SetPositionSource(std::function<int64_t()> source);
    // The position jumped (the user moved the progress knob): media
    // controls that count on from the last position hear the new one.
    int NotifySeeked();
    // What a media control's Raise does: bring the program's window up.
    void SetRaiseHandler(std::function<void()> handler);

    // What the desktop sees, for the window's own use and for tests.
    int ProgressState() const;
    const ThumbButtonRecord& Button(int id) const;  // id 1..3

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};
