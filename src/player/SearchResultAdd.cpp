#include "player/SearchResultAdd.h"

#include "state/Globals.h"
#include "audio/lib/Probe.h"
#include "base/Files.h"
#include "base/Log.h"
#include "base/Text.h"
#include "base/ProgramFolder.h"
#include "base/Threads.h"
#include "net/HttpRequest.h"
#include "online/SearchReplies.h"
#include "online/SearchRequests.h"
#include "online/SearchWorkers.h"
#include "player/AddFiles.h"
#include "player/BusySpinner.h"
#include "player/MainPages.h"
#include "player/MainUnitNames.h"
#include "player/MainUnits.h"
#include "player/Playback.h"
#include "player/Playlist.h"
#include "player/SearchPage.h"
#include "player/SongNames.h"
#include "runtime/DesktopServices.h"
#include "runtime/ListView.h"
#include "runtime/UnitWindow.h"
#include "runtime/Workers.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>

namespace player {

namespace {

const QString kAddMessageTitle = QStringLiteral("Zarvo提醒您：");
// Attempts of one download while the server drops the connection after
// more of the file came: the next attempt resumes from the partial file. A
// stall or a transfer too slow ends the add at once.
constexpr int kDownloadAttempts = 3;
constexpr const char* kNotAudioText = "下载的内容不是音频";
// Room for "~" and the hash within the 240 bytes of a safe name.
constexpr size_t kHashedNameBytes = 240 - 9;

// What a double-click asks for, read from the row on the UI thread.
struct AddJob {
    enum class Source { NetEaseId, QqUrl, Url };
    Source source = Source::Url;
    std::string key;      // the NetEase song id, or the row's URL
    std::string name;     // the cache file's name without ".mp3"
    QString refusedText;  // the message when the service refused the song
    QString failureText;  // the message after any other failed download; the reason follows it
    online::OnlineHosts hosts;
};

// What the worker found.
struct AddOutcome {
    enum class Result { Ready, NoAddress, Failed, Cancelled };
    Result result = Result::Failed;
    bool downloaded = false;  // Ready: fetched now rather than found in the cache
    std::string file;
    std::string replyText;  // the NetEase player-URL reply
    std::string url;        // the address that was (or would have been) fetched
    std::string error;      // why the download failed
    bool refused = false;   // the service answered that it will not give the song
};

std::mutex gOptionsMutex;
net::DownloadOptions gDownloadOptions{.minAverageRate = 8192, .rateGraceSeconds = 30};

bool HasAddress(const std::string& url) {
    return url.find("http://") != std::string::npos || url.find("https://") != std::string::npos;
}

bool Cancelled() { return std::atomic_ref<bool>(gDownload.cancel).load() || base::StopRequested(); }

// Worker: the song's address, the cache file, and the download when the
// cache does not hold the song yet.
AddOutcome FetchSong(const AddJob& job) {
    AddOutcome outcome;
    switch (job.source) {
        case AddJob::Source::NetEaseId:
            outcome.replyText = net::HttpRequestWinHttp(online::NetEasePlayerUrl(job.hosts, job.key));
            outcome.url = online::NetEaseStreamUrl(outcome.replyText);
            break;
        case AddJob::Source::QqUrl:
            // The mp3 form of the stream, the better one when the server has it.
            outcome.url = HasAddress(job.key) ? online::UpgradeQqSongUrl(job.key) : job.key;
            break;
        case AddJob::Source::Url:
            outcome.url = job.key;
            break;
    }

    const std::string folder = MusicCacheFolder();
    if (!IsDirectory(folder)) {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
    }
    outcome.file = MusicCacheFile(job.name, job.key);
    std::error_code error;
    if (std::filesystem::is_regular_file(outcome.file, error)) {
        if (audio::lib::DecodesAsAudio(outcome.file)) {
            outcome.result = AddOutcome::Result::Ready;
            return outcome;
        }
        // Something that is not the song (a saved error page): fetched anew.
        base::log::Warning("player") << "cached " << outcome.file << " is not audio; fetching the song again";
        std::filesystem::remove(outcome.file, error);
    }
    if (!HasAddress(outcome.url)) {
        outcome.result = AddOutcome::Result::NoAddress;
        return outcome;
    }

    const net::DownloadOptions options = SearchResultDownloadOptions();
    const std::string partial = outcome.file + ".tmp";
    int code = net::kDownloadCancelled;
    net::DownloadProgress progress;
    for (int attempt = 0; attempt < kDownloadAttempts && !Cancelled(); ++attempt) {
        const int64_t before = base::FileSize(partial);
        // A socket of the worker's own: nothing else may share it.
        NetSocket socket;
        code = net::HttpDownloadToFile(socket, gDownload.cancel, outcome.url, outcome.file, progress, options);
        if (code != net::kDownloadIncomplete || !progress.cutShort ||
            base::FileSize(partial) <= std::max<int64_t>(before, 0))
            break;
    }
    if (code == net::kDownloadDone && !audio::lib::DecodesAsAudio(outcome.file)) {
        // A web page or an error text under the song's name is no song.
        base::log::Warning("player") << "download of " << outcome.url << " is not audio";
        std::filesystem::remove(outcome.file, error);
        outcome.result = AddOutcome::Result::Failed;
        outcome.error = kNotAudioText;
    } else if (code == net::kDownloadDone) {
        outcome.result = AddOutcome::Result::Ready;
        outcome.downloaded = true;
    } else if (code == net::kDownloadCancelled || Cancelled()) {
        // Closing: the partial file stays for the next try to resume.
        outcome.result = AddOutcome::Result::Cancelled;
    } else {
        // The next try starts from the beginning.
        std::filesystem::remove(partial, error);
        outcome.result = AddOutcome::Result::Failed;
        outcome.error = progress.error;
        outcome.refused = progress.refused;
    }
    return outcome;
}

QString Text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

void SetStatus(const QString& text) {
    if (runtime::UnitWindow* window = MainUnits()) window->SetCaption(kSearchStatus, text);
}

void SetSpinner(bool on) {
    if (on)
        StartBusySpinner();
    else
        StopBusySpinner();
    if (runtime::UnitWindow* window = MainUnits()) window->SetUnitVisible(kBusySpinner, on);
}

void ShowBusy() {
    SetSpinner(true);
    SetStatus(QStringLiteral("正在添加此音乐..."));
}

// Appends the cache file, saves the list and plays the new last entry.
void AddAndPlay(const std::string& file) {
    AddFilesToPlaylist({file});
    SavePlaylistFile();
    SetSpinner(false);
    SetStatus(QStringLiteral("添加成功！"));
    runtime::UnitWindow* window = MainUnits();
    runtime::ListView* list = window ? window->List(kPlaylist) : nullptr;
    PlaySongAtIndex(list ? list->RowCount() : 0);
    SetUnitWidth(kProgressFill, UnitLeft(kProgressKnob) + 2);
}

// UI thread: what a finished add leads to.
void TakeOutcome(const AddJob& job, const AddOutcome& outcome) {
    if (job.source == AddJob::Source::NetEaseId) {
        gOnline.httpReplyText = outcome.replyText;
        gOnline.songUrl = outcome.url;
    }
    switch (outcome.result) {
        case AddOutcome::Result::Ready:
            AddAndPlay(outcome.file);
            if (outcome.downloaded) HighlightPageLabel();
            return;
        case AddOutcome::Result::NoAddress:
            // No address to fetch: the busy state must not turn on forever.
            SetSpinner(false);
            SetStatus(QStringLiteral("添加失败！"));
            return;
        case AddOutcome::Result::Failed: {
            // The list's own words where the service refused the song; what
            // happened otherwise.
            QString message = outcome.refused ? job.refusedText : job.failureText;
            if (!outcome.refused && !outcome.error.empty()) message += QStringLiteral("\n") + Text(outcome.error);
            runtime::Desktop().MessageBox(MainUnits(), message, kAddMessageTitle, runtime::MessageButtons::Ok,
                                          runtime::MessageIcon::Error);
            SetSpinner(false);
            SetStatus(QStringLiteral("添加失败！"));
            return;
        }
        case AddOutcome::Result::Cancelled:
            SetSpinner(false);
            return;
    }
}

// The adds of one window, run one at a time in the order they came. It is
// a child of the main window: when the window goes, a running add is
// cancelled and its result dropped.
class SearchResultAdds : public QObject {
public:
    explicit SearchResultAdds(QObject* window) : QObject(window) {}

    // The worker belongs to this object: it is stopped and joined, and its
    // result dropped, as the object goes. The shared cancel flag comes
    // first, for the downloader's own loop.
    ~SearchResultAdds() override {
        if (worker_ != 0) std::atomic_ref<bool>(gDownload.cancel).store(true);
    }

    void Push(AddJob job) {
        waiting_.push_back(std::move(job));
        if (worker_ == 0) StartNext();
    }

    bool Busy() const { return worker_ != 0 || !waiting_.empty(); }

private:
    void StartNext() {
        while (!waiting_.empty() && worker_ == 0) {
            auto job = std::make_shared<const AddJob>(std::move(waiting_.front()));
            waiting_.pop_front();
            ShowBusy();
            std::atomic_ref<bool>(gDownload.cancel).store(false);
            worker_ = runtime::StartWorker(this, [this, job](const runtime::ResultPort& ui) {
                ui.Post([this, job, outcome = FetchSong(*job)] { Finish(*job, outcome); });
            });
            if (worker_ == 0) TakeOutcome(*job, AddOutcome{});
        }
    }

    void Finish(const AddJob& job, const AddOutcome& outcome) {
        base::JoinThread(worker_, -1);
        worker_ = 0;
        TakeOutcome(job, outcome);
        StartNext();
    }

    std::deque<AddJob> waiting_;
    int worker_ = 0;
};

QPointer<SearchResultAdds> gAdds;

SearchResultAdds* Adds() {
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr) return nullptr;
    if (gAdds == nullptr || gAdds->parent() != window) gAdds = new SearchResultAdds(window);
    return gAdds;
}

void AddResult(AddJob job) {
    ShowBusy();
    job.hosts = ConfiguredOnlineHosts();
    if (SearchResultAdds* adds = Adds()) adds->Push(std::move(job));
}

// The cells of the list's current row; nothing without one.
std::optional<QStringList> CurrentRow(const QString& list) {
    runtime::UnitWindow* window = MainUnits();
    runtime::ListView* view = window ? window->List(list) : nullptr;
    if (view == nullptr || view->CurrentRow() < 0) return std::nullopt;
    QStringList cells;
    for (int column = 0; column < view->ColumnCount(); ++column) cells << view->Cell(view->CurrentRow(), column);
    return cells;
}

std::string Cell(const QStringList& row, int column) { return row.value(column).toStdString(); }

AddJob JoinedNames(const QStringList& row, int title, int singer, AddJob::Source source, std::string key) {
    AddJob job;
    job.source = source;
    job.key = std::move(key);
    job.name = Cell(row, title) + "-" + Cell(row, singer);
    job.failureText = job.refusedText = Text(job.name) + QStringLiteral("添加失败!!");
    return job;
}

}  // namespace

std::string MusicCacheFolder() { return base::ProgramFolder() + "/ZarvoMusicCache/"; }

std::string MusicCacheFile(std::string_view name, std::string_view songKey) {
    std::string safe = SafeFileName(name);
    if (safe != name) {
        // 64-bit FNV-1a: the same key gives the same name in every build.
        uint64_t hash = 0xcbf29ce484222325ULL;
        for (unsigned char c : songKey) hash = (hash ^ c) * 0x100000001b3ULL;
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "~%08x", static_cast<unsigned>(hash ^ (hash >> 32)));
        safe.resize(base::Utf8PrefixLength(safe, kHashedNameBytes));
        safe += suffix;
    }
    return MusicCacheFolder() + safe + ".mp3";
}

bool IsDirectory(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

void OnResultList1DoubleClick() {
    if (const std::optional<QStringList> row = CurrentRow(kNetEaseResults))
        AddResult(JoinedNames(*row, 1, 2, AddJob::Source::NetEaseId, Cell(*row, 3)));
}

void OnResultList2DoubleClick() {
    const std::optional<QStringList> row = CurrentRow(kQqResults);
    if (!row) return;
    AddJob job;
    job.source = AddJob::Source::QqUrl;
    job.key = Cell(*row, 3);
    job.name = Cell(*row, 0) + " - " + Cell(*row, 1);
    job.refusedText = row->value(0) + row->value(1) + QStringLiteral("添加失败，此音乐无版权!!");
    job.failureText = row->value(0) + row->value(1) + QStringLiteral("添加失败!!");
    AddResult(std::move(job));
}

void OnSearchResultDoubleClick() {
    if (const std::optional<QStringList> row = CurrentRow(kKugouResults)) {
        gOnline.songUrl = Cell(*row, 3);
        AddResult(JoinedNames(*row, 1, 2, AddJob::Source::Url, gOnline.songUrl));
    }
}

void OnSongList1DoubleClick() {
    if (const std::optional<QStringList> row = CurrentRow(kCombinedResults)) {
        gOnline.songUrl = Cell(*row, 2);
        AddResult(JoinedNames(*row, 0, 1, AddJob::Source::Url, gOnline.songUrl));
    }
}

void ConnectSearchResultHandlers(runtime::UnitWindow& window) {
    auto on = [&window](const QString& unit, void (*handler)()) {
        window.On(unit, runtime::UnitEvent::DoubleClick, [handler](const runtime::EventArgs&) { handler(); });
    };
    on(kNetEaseResults, &OnResultList1DoubleClick);
    on(kQqResults, &OnResultList2DoubleClick);
    on(kKugouResults, &OnSearchResultDoubleClick);
    on(kCombinedResults, &OnSongList1DoubleClick);
}

bool SearchResultAddBusy() { return gAdds != nullptr && gAdds->Busy(); }

net::DownloadOptions SearchResultDownloadOptions() {
    std::lock_guard lock(gOptionsMutex);
    return gDownloadOptions;
}

void SetSearchResultDownloadOptions(const net::DownloadOptions& options) {
    std::lock_guard lock(gOptionsMutex);
    gDownloadOptions = options;
}

}  // namespace player
