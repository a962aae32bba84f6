// The taskbar object on D-Bus: an MPRIS2 player whose previous, play/pause
// and next methods press the program's buttons, whose PlaybackStatus,
// Metadata, Position and Volume follow the player (a media control may set
// Volume), whose Raise brings up the window, and the LauncherEntry progress
// signal of the desktop entry.
#include "desktop/TaskbarButtonList.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

using desktop::ThumbButtonRecord;

namespace {

// Button ids as the program numbers them; Impl keeps each button at index id - 1.
constexpr int kPrevious = 1;
constexpr int kPlayPause = 2;
constexpr int kNext = 3;

// The player interface name is the first argument of the PropertiesChanged signal and the
// interface of Seeked.
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");

// A session bus is only used when the environment names one (or the
// runtime folder has one): libdbus would otherwise try to launch a bus.
bool SessionBusAvailable() {
    // E.g. XDG_RUNTIME_DIR=/run/user/1000 is checked for a file /run/user/1000/bus.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(QString::fromLocal8Bit(runtime) + QStringLiteral("/bus"));
}

}  // namespace

// ---- the D-Bus side ------------------------------------------------------

class MprisObject : public QObject {
public:
    // Holds the Impl so that the adaptors created on this object can reach the shared state; Impl
    // owns this object through a unique_ptr.
    explicit MprisObject(TaskbarButtonList::Impl& owner) : owner(owner) {}
    TaskbarButtonList::Impl& owner;
};

// State shared by the program-side methods and the two D-Bus adaptors, which keep a reference to
// it and read it on every property query.
struct TaskbarButtonList::Impl {
    // A connection by empty name, not connected, until ConstructOn assigns a real one.
    QDBusConnection bus{QString()};
    // ready means a connected bus was given, published that the object and service name are
    // registered; published is set only while ready, and every signal checks it.
    bool ready = false;
    bool published = false;
    QString serviceName;
    std::unique_ptr<MprisObject> object;
    ClickHandler onClick;
    // Indexed by id - 1 and empty until ThumbBarAddButtons fills them; buttonsAdded keeps Enabled
    // false before then.
    std::array<ThumbButtonRecord, 3> buttons{};
    bool buttonsAdded = false;
    // The starting state reports Stopped and the no-track metadata.
    int state = desktop::kTaskbarNoProgress;
    int64_t completed = 0;
    int64_t total = 0;
    std::optional<long> sentPermille;  // the value the launcher was last sent, in thousandths
    // The playing song; every start gets the next track number.
    uint64_t trackNumber = 0;
    QString title;
    QString artist;
    int64_t lengthUs = 0;
    QString artUrl;
    std::function<int64_t()> positionSource;
    double volume = 1.0;  // the player's volume, 0..1
    std::function<void(double)> setVolume;
    std::function<void()> raise;
    // Player properties changed since the last PropertiesChanged signal:
    // the changes of one song start go out together.
    QStringList changed;
    // True while a SendChanges call is queued, so further Changed calls in the same turn only add
    // names.
    bool flushPosted = false;

    // Enabled only after the add and while Flags is zero; id must lie in 1..3, and every caller
    // here passes the constants.
    bool Enabled(int id) const { return buttonsAdded && buttons[size_t(id - 1)].Flags == 0; }

    void Press(int id) {
        if (Enabled(id) && onClick) onClick(id);
    }

    // Paused and no progress map to Paused and Stopped; every other state, normal included,
    // reports Playing.
    QString PlaybackStatus() const {
        switch (state) {
            case desktop::kTaskbarPaused:
                return QStringLiteral("Paused");
            case desktop::kTaskbarNoProgress:
                return QStringLiteral("Stopped");
            default:
                return QStringLiteral("Playing");
        }
    }

    QVariantMap Metadata() const {
        QVariantMap data;
        // When stopped, or before any SetTrack, only the MPRIS no-track id is sent.
        if (state == desktop::kTaskbarNoProgress || trackNumber == 0) {
            data.insert(
                QStringLiteral("mpris:trackid"),
                QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"))));
            return data;
        }
        // The track number rises with every SetTrack, e.g. the third song started gets a path
        // ending in /3, so clients see a new track even when title and artist repeat.
        data.insert(QStringLiteral("mpris:trackid"),
                    QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/zarvo/track/%1").arg(trackNumber))));
        data.insert(QStringLiteral("xesam:title"), title);
        // xesam:artist is a list of strings, so the one artist is wrapped.
        data.insert(QStringLiteral("xesam:artist"), QStringList{artist});
        if (lengthUs > 0) data.insert(QStringLiteral("mpris:length"), qlonglong(lengthUs));
        if (!artUrl.isEmpty()) data.insert(QStringLiteral("mpris:artUrl"), artUrl);
        return data;
    }

    qlonglong Position() const {
        // 0 when stopped or without a source; negative values from the source are clamped to 0.
        if (state == desktop::kTaskbarNoProgress || !positionSource) return 0;
        return std::max<int64_t>(positionSource(), 0);
    }

    // Any name other than the two navigation ones, CanPlay and CanPause included, follows the
    // play/pause button.
    bool Can(const QString& property) const {
        if (property == QLatin1String("CanGoPrevious")) return Enabled(kPrevious);
        if (property == QLatin1String("CanGoNext")) return Enabled(kNext);
        return Enabled(kPlayPause);
    }

    // A media control set the volume: the player takes it (clamped to
    // 0..1) and reports the volume it then has through SetVolume.
    void VolumeFromDesktop(double wanted) {
        if (!std::isfinite(wanted) || !setVolume) return;
        setVolume(std::clamp(wanted, 0.0, 1.0));
    }

    // Only names passed to Changed reach here; any unrecognised name falls through to Can.
    QVariant PlayerProperty(const QString& name) const {
        if (name == QLatin1String("PlaybackStatus")) return PlaybackStatus();
        if (name == QLatin1String("Metadata")) return Metadata();
        if (name == QLatin1String("Volume")) return volume;
        return Can(name);
    }

    // Marks player properties as changed; one signal carries them all once
    // the caller's work is done.
    void Changed(std::initializer_list<const char*> names) {
        // Nothing is queued before publishing, so no signal can refer to an unregistered object.
        if (!published) return;
        for (const char* name : names) {
            if (!changed.contains(QLatin1String(name))) changed.append(QLatin1String(name));
        }
        if (flushPosted) return;
        flushPosted = true;
        // Queued on the MPRIS object, so resetting it in Release discards a pending flush; e.g.
        // SetTrack then SetProgressState in one turn yield a single signal carrying Metadata and
        // PlaybackStatus.
        QMetaObject::invokeMethod(
            object.get(), [this] { SendChanges(); }, Qt::QueuedConnection);
    }

    void SendChanges() {
        // Cleared first so that a later Changed queues a fresh flush; values are read now, so the
        // signal carries the latest state rather than the state at marking time.
        flushPosted = false;
        QVariantMap values;
        for (const QString& name : std::as_const(changed)) values.insert(name, PlayerProperty(name));
        changed.clear();
        if (!published || values.isEmpty()) return;
        QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(desktop::kMprisPath),
                                                         QStringLiteral("org.freedesktop.DBus.Properties"),
                                                         QStringLiteral("PropertiesChanged"));
        // Interface name, changed values, and an empty list of invalidated properties.
        signal << kPlayerInterface << values << QStringList();
        bus.send(signal);
    }

    // The launcher's bar is a few dozen pixels wide: a value that moved by
    // less than a hundredth is not sent (every half second for the whole
    // song otherwise); a change of state, the ends and a jump back are.
    void SendProgressIfMoved() {
        const long permille = std::lround(Fraction() * 1000);
        // E.g. last sent 123: 130 is skipped (moved 7), 133 is sent (moved 10), 120 is sent (went
        // back), and 1000 is always sent; with nothing sent yet every value goes out.
        if (sentPermille && permille >= *sentPermille && permille - *sentPermille < 10 && permille < 1000) return;
        SendProgress();
    }

    // E.g. completed 30 of total 120 gives 0.25; completed beyond total is clamped to 1.
    double Fraction() const {
        // A total of 0 (or a negative one) shows an empty bar.
        return total > 0 ? std::clamp(double(completed) / double(total), 0.0, 1.0) : 0.0;
    }

    void SendProgress() {
        if (!published) return;
        const QString app = QStringLiteral("application://%1.desktop").arg(QLatin1String(desktop::kDesktopEntry));
        QDBusMessage signal =
            QDBusMessage::createSignal(QStringLiteral("/com/canonical/unity/launcherentry/zarvo"),
                                       QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
        QVariantMap properties;
        // The bar shows in every state except no progress, paused included.
        const bool visible = state != desktop::kTaskbarNoProgress;
        properties.insert(QStringLiteral("progress-visible"), visible);
        const double fraction = Fraction();
        properties.insert(QStringLiteral("progress"), fraction);
        signal << app << properties;
        bus.send(signal);
        // Records what was actually sent, for SendProgressIfMoved to compare against; unpublished
        // calls return earlier and leave it unchanged.
        sentPermille = std::lround(fraction * 1000);
    }
};

namespace {

// The MPRIS root interface on the MprisObject; the adaptor makes its properties and public slots
// callable over the bus, and CanRaise becomes true once a raise handler is set.
class RootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)
public:
    explicit RootAdaptor(MprisObject* parent) : QDBusAbstractAdaptor(parent), impl(parent->owner) {}
    bool CanQuit() const { return false; }
    bool CanRaise() const { return bool(impl.raise); }
    bool HasTrackList() const { return false; }
    QString Identity() const { return QStringLiteral("Zarvo音乐"); }
    QString DesktopEntry() const { return QString::fromLatin1(desktop::kDesktopEntry); }
    QStringList SupportedUriSchemes() const { return {}; }
    QStringList SupportedMimeTypes() const { return {}; }

public slots:
    void Raise() {
        if (impl.raise) impl.raise();
    }
    // Does nothing, in line with CanQuit reporting false.
    void Quit() {}

private:
    TaskbarButtonList::Impl& impl;
};

// The MPRIS player interface: reads go straight to Impl, the navigation slots press the program's
// buttons through Impl::Press, and Volume is the only writable property.
class PlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Rate READ Rate)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanPlay READ CanPlayPause)
    Q_PROPERTY(bool CanPause READ CanPlayPause)
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ CanControl)
public:
    explicit PlayerAdaptor(MprisObject* parent) : QDBusAbstractAdaptor(parent), impl(parent->owner) {}
    QString PlaybackStatus() const { return impl.PlaybackStatus(); }
    QVariantMap Metadata() const { return impl.Metadata(); }
    // Rate and both its bounds read this same 1.0, so no speed change is offered.
    double Rate() const { return 1.0; }
    double Volume() const { return impl.volume; }
    // A write goes to the player's handler; the stored volume changes only when the program
    // reports back through SetVolume.
    void SetVolume(double volume) { impl.VolumeFromDesktop(volume); }
    qlonglong Position() const { return impl.Position(); }
    bool CanGoNext() const { return impl.Enabled(kNext); }
    bool CanGoPrevious() const { return impl.Enabled(kPrevious); }
    bool CanPlayPause() const { return impl.Enabled(kPlayPause); }
    // No seeking is offered, and Seek and SetPosition below do nothing.
    bool CanSeek() const { return false; }
    bool CanControl() const { return true; }

public slots:
    void Next() { impl.Press(kNext); }
    void Previous() { impl.Press(kPrevious); }
    void PlayPause() { impl.Press(kPlayPause); }
    // Play and Pause press the one button only when it changes something.
    void Play() {
        // Play presses play/pause only outside the normal (playing) state and Pause only inside
        // it, so a repeated Play does not toggle back; Stop pauses.
        if (impl.state != desktop::kTaskbarNormal) impl.Press(kPlayPause);
    }
    void Pause() {
        if (impl.state == desktop::kTaskbarNormal) impl.Press(kPlayPause);
    }
    void Stop() { Pause(); }
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath&, qlonglong) {}
    void OpenUri(const QString&) {}

private:
    TaskbarButtonList::Impl& impl;
};

}  // namespace

// ---- the program's side --------------------------------------------------

TaskbarButtonList::TaskbarButtonList() : impl_(std::make_unique<Impl>()) {}

// Unregisters from the bus before Impl and the MPRIS object are destroyed.
TaskbarButtonList::~TaskbarButtonList() { Release(); }

void TaskbarButtonList::Construct() {
    // Without a session bus the object stays not ready and every checked call returns
    // kNoInterface.
    if (!SessionBusAvailable()) return;
    ConstructOn(QDBusConnection::sessionBus());
}

void TaskbarButtonList::ConstructOn(const QDBusConnection& bus) {
    // Drops an earlier connection and publication first, so ConstructOn may be called again; ready
    // then follows the new connection.
    Release();
    impl_->bus = bus;
    impl_->ready = bus.isConnected();
}

void TaskbarButtonList::Release() {
    if (!impl_->ready) return;
    if (impl_->published) {
        // Service first, then object: the reverse of the order HrInit registers them in.
        impl_->bus.unregisterService(impl_->serviceName);
        impl_->bus.unregisterObject(QString::fromLatin1(desktop::kMprisPath));
        impl_->published = false;
    }
    impl_->object.reset();  // drops a pending signal with it
    impl_->changed.clear();
    impl_->flushPosted = false;
    impl_->ready = false;
    impl_->bus = QDBusConnection(QString());
}

bool TaskbarButtonList::IsReady() const { return impl_->ready; }

// Creates the MPRIS object with both adaptors once, registers it at the MPRIS path, then claims
// the service name; when already published it returns OK at once.
int TaskbarButtonList::HrInit() {
    if (!impl_->ready) return desktop::kNoInterface;
    if (impl_->published) return desktop::kTaskbarOk;
    // The object outlives a failed registration, so a retry reuses it.
    if (!impl_->object) {
        impl_->object = std::make_unique<MprisObject>(*impl_);
        new RootAdaptor(impl_->object.get());
        new PlayerAdaptor(impl_->object.get());
    }
    if (!impl_->bus.registerObject(QString::fromLatin1(desktop::kMprisPath), impl_->object.get()))
        return desktop::kCallFailed;
    // A second player on the bus gets a name of its own, as MPRIS2 asks.
    impl_->serviceName = QString::fromLatin1(desktop::kMprisService);
    if (!impl_->bus.registerService(impl_->serviceName)) {
        // E.g. with process id 4242 the name gets the suffix .instance4242.
        impl_->serviceName += QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
        if (!impl_->bus.registerService(impl_->serviceName)) {
            // The object registration is undone so that a later HrInit starts from nothing
            // registered.
            impl_->bus.unregisterObject(QString::fromLatin1(desktop::kMprisPath));
            return desktop::kCallFailed;
        }
    }
    impl_->published = true;
    return desktop::kTaskbarOk;
}

int TaskbarButtonList::SetProgressValue(QWidget*, int64_t completed, int64_t total) {
    if (!impl_->ready) return desktop::kNoInterface;
    impl_->completed = completed;
    impl_->total = total;
    // Only the launcher progress is updated here; the bus Position comes from positionSource.
    impl_->SendProgressIfMoved();
    return desktop::kTaskbarOk;
}

int TaskbarButtonList::SetProgressState(QWidget*, int state) {
    if (!impl_->ready) return desktop::kNoInterface;
    impl_->state = state;
    // A state change always resends progress, unthrottled, so the bar appears or vanishes at once.
    impl_->Changed({"PlaybackStatus", "Metadata"});
    impl_->SendProgress();
    return desktop::kTaskbarOk;
}

int TaskbarButtonList::SetTrack(const QString& title, const QString& artist, int64_t lengthUs) {
    if (!impl_->ready) return desktop::kNoInterface;
    // Every start raises the number, even for the same song, giving Metadata a new track id; the
    // cover stays cleared until SetTrackCover supplies one.
    ++impl_->trackNumber;
    impl_->title = title;
    impl_->artist = artist;
    impl_->lengthUs = std::max<int64_t>(lengthUs, 0);
    impl_->artUrl.clear();
    impl_->Changed({"Metadata"});
    return desktop::kTaskbarOk;
}

int TaskbarButtonList::RenameTrack(const QString& title, const QString& artist) {
    if (!impl_->ready) return desktop::kNoInterface;
    // Unchanged names send no signal.
    if (impl_->title != title || impl_->artist != artist) {
        impl_->title = title;
        impl_->artist = artist;
        impl_->Changed({"Metadata"});
    }
    return desktop::kTaskbarOk;
}

int TaskbarButtonList::SetTrackCover(const QString& artUrl) {
    if (!impl_->ready) return desktop::kNoInterface;
    if (impl_->artUrl != artUrl) {
        impl_->artUrl = artUrl;
        impl_->Changed({"Metadata"});
    }
    return desktop::kTaskbarOk;
}

void TaskbarButtonList::SetVolume(double volume) {
    // Clamped before the comparison, so e.g. 1.5 set twice signals only once; there is no ready
    // check, since Changed does nothing until published.
    volume = std::clamp(volume, 0.0, 1.0);
    if (volume == impl_->volume) return;
    impl_->volume = volume;
    impl_->Changed({"Volume"});
}

// VolumeFromDesktop calls it with an already clamped value.
void TaskbarButtonList::SetVolumeHandler(std::function<void(double)> handler) { impl_->setVolume = std::move(handler); }

void TaskbarButtonList::SetPositionSource(std::function<int64_t()> source) {
    impl_->positionSource = std::move(source);
}

int TaskbarButtonList::NotifySeeked() {
    if (!impl_->ready) return desktop::kNoInterface;
    if (impl_->published) {
        QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(desktop::kMprisPath), kPlayerInterface,
                                                         QStringLiteral("Seeked"));
        // Seeked carries the current position in microseconds from the position source.
        signal << impl_->Position();
        impl_->bus.send(signal);
    }
    return desktop::kTaskbarOk;
}

void TaskbarButtonList::SetRaiseHandler(std::function<void()> handler) { impl_->raise = std::move(handler); }

// Tabs, image lists, overlay icons, thumbnail tips and clips have no
// counterpart on the bus: they succeed without doing anything.
int TaskbarButtonList::RegisterTab(QWidget*, QWidget*) {
    // Each of these reports OK when ready and kNoInterface otherwise.
    return impl_->ready ? desktop::kTaskbarOk : desktop::kNoInterface;
}
int TaskbarButtonList::UnregisterTab(QWidget*) { return RegisterTab(nullptr, nullptr); }
int TaskbarButtonList::SetTabOrder(QWidget*, QWidget*) { return RegisterTab(nullptr, nullptr); }
int TaskbarButtonList::SetTabActive(QWidget*, QWidget*, uint32_t) { return RegisterTab(nullptr, nullptr); }
int TaskbarButtonList::ThumbBarSetImageList(QWidget*, void*) { return RegisterTab(nullptr, nullptr); }
int TaskbarButtonList::SetOverlayIcon(QWidget*, const QIcon&, const QString&) { return RegisterTab(nullptr, nullptr); }
int TaskbarButtonList::SetThumbnailTooltip(QWidget*, const QString&) { return RegisterTab(nullptr, nullptr); }
int TaskbarButtonList::SetThumbnailClip(QWidget*, const QRect&) { return RegisterTab(nullptr, nullptr); }

namespace {

ThumbButtonRecord Packed(const ThumbButtonRecord& record) {
    ThumbButtonRecord packed = record;
    // Tips are cut to kThumbTipLimit characters; the rest of the record is copied unchanged.
    packed.Tip.truncate(desktop::kThumbTipLimit);
    return packed;
}

}  // namespace

int TaskbarButtonList::ThumbBarAddButtons(QWidget*, int count, const ThumbButtonRecord* buttons) {
    if (!impl_->ready) return desktop::kNoInterface;
    // The buttons can be added once; later changes go through updates.
    if (impl_->buttonsAdded || buttons == nullptr || count < 1 || count > int(impl_->buttons.size()))
        return desktop::kCallFailed;
    // Every id is checked before any record is stored, so one bad record leaves all buttons
    // untouched.
    for (int i = 0; i < count; ++i) {
        if (buttons[i].Id < 1 || buttons[i].Id > impl_->buttons.size()) return desktop::kCallFailed;
    }
    // Records go to their id's slot, not their position: e.g. a single record with Id 3 fills only
    // the next slot.
    for (int i = 0; i < count; ++i) impl_->buttons[buttons[i].Id - 1] = Packed(buttons[i]);
    impl_->buttonsAdded = true;
    impl_->Changed({"CanGoPrevious", "CanGoNext", "CanPlay", "CanPause"});
    return desktop::kTaskbarOk;
}

int TaskbarButtonList::ThumbBarUpdateButtons(QWidget*, int count, const ThumbButtonRecord* buttons) {
    if (!impl_->ready) return desktop::kNoInterface;
    if (!impl_->buttonsAdded || buttons == nullptr || count < 1) return desktop::kCallFailed;
    // Updates check and store each record in turn, so records before a bad id are already stored
    // when the call fails.
    for (int i = 0; i < count; ++i) {
        if (buttons[i].Id < 1 || buttons[i].Id > impl_->buttons.size()) return desktop::kCallFailed;
        impl_->buttons[buttons[i].Id - 1] = Packed(buttons[i]);
    }
    // All the Can properties are announced again, since a Flags change enables or disables a
    // control.
    impl_->Changed({"CanGoPrevious", "CanGoNext", "CanPlay", "CanPause"});
    return desktop::kTaskbarOk;
}

void TaskbarButtonList::SetClickHandler(ClickHandler handler) { impl_->onClick = std::move(handler); }

int TaskbarButtonList::ProgressState() const { return impl_->state; }

const ThumbButtonRecord& TaskbarButtonList::Button(int id) const {
    // Ids outside 1..3 are clamped, e.g. 0 reads button 1 and 7 reads button 3.
    return impl_->buttons.at(size_t(std::clamp(id, 1, 3) - 1));
}

#include "TaskbarButtonList.moc"
