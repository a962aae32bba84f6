#include "player/SongMedia.h"

#include <QByteArray>
#include <QPixmap>
#include <QPointer>

#include <atomic>
#include <functional>
#include <set>

#include "base/Files.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "desktop/Taskbar.h"
#include "online/NetEaseLookups.h"
#include "player/CoverCache.h"
#include "player/GdiImage.h"
#include "player/LyricPage.h"
#include "player/MainPages.h"
#include "player/MainUnitNames.h"
#include "player/MainUnits.h"
#include "player/Settings.h"
#include "player/SongNames.h"
#include "runtime/Pictures.h"
#include "runtime/UnitWindow.h"
#include "runtime/Units.h"
#include "runtime/Workers.h"

namespace player {

namespace {

// JPEG quality of the next cover re-encoding, from the last download's size.
std::atomic<int> gCoverJpegQuality{0};
std::atomic<bool> gOnlineLookups{false};

online::OnlineHosts NetEaseHosts() {
    return online::HostsFromSettings([](std::string_view key) { return ReadSetting(SettingKey{"Online", key}); });
}

// True while the song named displayName is still the one shown.
bool StillShowing(runtime::UnitWindow* window, const std::string& displayName) {
    return window != nullptr && window->Caption(kSongLabel).toStdString() == displayName;
}

// Lookups block for several requests: they run on a worker of the main
// window, which hands the result to the UI thread. Closing the window stops
// a lookup and drops its result.
// An empty lyric or cover file (left by a failed lookup of an older
// version) stands for nothing: it goes, and the lookup runs again.
void RemoveEmptyFile(const std::string& path) {
    if (base::FileSize(path) == 0) base::DeleteFile(path);
}

void ShowLyricText(runtime::UnitWindow* window, const std::string& text) {
    window->SetCaption(kLyricsSource, QString::fromStdString(text));
    ShowLyricPage();
}

void ShowCoverFile(runtime::PictureBox* box, const std::string& displayName);

// A set of names that belongs to one window (UI thread): asked for with
// another window, it starts again empty.
class WindowNames {
public:
    std::set<std::string>& Of(runtime::UnitWindow* window) {
        if (window_ != window) {
            names_.clear();
            window_ = window;
        }
        return names_;
    }
    size_t CountOf(runtime::UnitWindow* window) const { return window_ == window ? names_.size() : 0; }

private:
    std::set<std::string> names_;
    QPointer<QObject> window_;
};

// The names whose lookup of one kind runs (UI thread), so that playing a
// song again while its lookup waits on a slow service starts no second one.
// They belong to one window: a new window starts with none.
class RunningLookups {
public:
    // Starts `routine` on a worker of `window` unless a lookup of this name
    // runs; the name counts as running until the worker's results (posted
    // by `routine`) have reached the UI thread.
    void Start(runtime::UnitWindow* window, const std::string& displayName,
               std::function<void(const runtime::ResultPort&)> routine) {
        // The set stays the same object when a later window takes it over.
        std::set<std::string>& running = names_.Of(window);
        if (!running.insert(displayName).second) return;
        const int worker = runtime::StartWorker(
            window, [&running, displayName, routine = std::move(routine)](const runtime::ResultPort& ui) {
                routine(ui);
                ui.Post([&running, displayName] { running.erase(displayName); });
            });
        if (worker == 0) running.erase(displayName);
    }
    int Count() const { return static_cast<int>(names_.CountOf(MainUnits())); }

private:
    WindowNames names_;
};

RunningLookups gLyricLookups;
RunningLookups gCoverLookups;

// Large covers that could not be decoded, not even to the thumbnail, so
// nothing was kept: the service would send the same picture again, so they
// are not asked for again while the main window lives (UI thread).
WindowNames gCoversWithoutThumbnail;

}  // namespace

void SetOnlineLookups(bool on) { gOnlineLookups = on; }

int RunningLyricLookups() { return gLyricLookups.Count(); }

int RunningCoverLookups() { return gCoverLookups.Count(); }

void ShowSongLyrics(const std::string& displayName) {
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr) return;
    const std::string path = LyricFilePath(displayName);
    const std::string text = base::DecodeOwnFileText(base::ReadWholeFile(path));
    ShowLyricText(window, text);
    if (!text.empty() || displayName.empty() || !gOnlineLookups) return;
    // No lyric kept: ask NetEase and keep a lyric it has. A failed or empty
    // answer keeps nothing, so the next play asks again.
    RemoveEmptyFile(path);
    gLyricLookups.Start(window, displayName,
                        [displayName, path, hosts = NetEaseHosts()](const runtime::ResultPort& ui) {
                            const std::string lrc = online::FetchLyricsNetEase(hosts, displayName);
                            if (lrc.empty()) return;
                            base::CreateFolder(base::FolderOfPath(path));
                            base::WriteWholeFile(path, lrc);
                            ui.Post([displayName, lrc] {
                                runtime::UnitWindow* window = MainUnits();
                                if (StillShowing(window, displayName)) ShowLyricText(window, lrc);
                            });
                        });
}

void ShowSongCover(const std::string& displayName) {
    runtime::UnitWindow* window = MainUnits();
    auto* box = window ? window->Get<runtime::PictureBox>(kCover) : nullptr;
    if (box == nullptr) return;
    ShowCoverFile(box, displayName);
    const std::string displayPath = CoverDisplayPath(displayName);
    if (displayName.empty() || !gOnlineLookups || base::FileSize(displayPath) > 0 ||
        gCoversWithoutThumbnail.Of(window).count(displayName) > 0)
        return;
    // No display copy yet: download the cover, keep it and re-encode it. A
    // failed download keeps nothing, so the next play asks again; a large
    // cover without a thumbnail is not asked for again.
    RemoveEmptyFile(displayPath);
    gCoverLookups.Start(window, displayName, [displayName, hosts = NetEaseHosts()](const runtime::ResultPort& ui) {
        const std::string download = online::FetchCoverNetEase(hosts, displayName);
        if (download.empty()) return;
        base::CreateFolder(CoverCacheFolder());
        base::WriteWholeFile(CoverDownloadPath(displayName), download);
        const int quality = CoverJpegQualityFor(static_cast<int64_t>(download.size()), gCoverJpegQuality);
        gCoverJpegQuality = quality;
        // A picture object of the worker's own: workers of quick song
        // changes never share one, and none outlives the program's globals.
        GdiImage image;
        const CoverMade made = ReencodeCover(image, displayName, quality);
        ui.Post([displayName, made] {
            runtime::UnitWindow* window = MainUnits();
            if (window != nullptr && made == CoverMade::kNoThumbnail)
                gCoversWithoutThumbnail.Of(window).insert(displayName);
            if (!StillShowing(window, displayName)) return;
            if (auto* box = window->Get<runtime::PictureBox>(kCover)) ShowCoverFile(box, displayName);
            ShowSongOnLyricsPage();
        });
    });
}

namespace {

void ShowCoverFile(runtime::PictureBox* box, const std::string& displayName) {
    const std::string path = CoverDisplayPath(displayName);
    const std::string bytes = base::ReadWholeFile(path);
    QPixmap cover;
    if (!bytes.empty()) {
        // The box stretches its picture to its size: a larger picture is
        // decoded straight to that size and never held whole.
        const QSize boxPixels = box->size() * box->devicePixelRatioF();
        const QSize stored = PictureSizeOf(bytes);
        const bool larger = stored.width() > boxPixels.width() || stored.height() > boxPixels.height();
        cover = QPixmap::fromImage(DecodePicture(bytes, larger ? boxPixels : QSize()));
    }
    // Media controls show the same cover; the built-in picture is no file.
    desktop::ShowTaskbarCover(cover.isNull() ? std::string() : path);
    if (cover.isNull()) cover = runtime::LoadPicture(QStringLiteral(":/zarvo/cover-default.svg"), box->size());
    box->SetPicture(cover);
}

}  // namespace

}  // namespace player
