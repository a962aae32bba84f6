#include "player/SearchResultAdd.h"

#include "app/Globals.h"
#include "base/ProgramFolder.h"
#include "net/Downloader.h"
#include "net/HttpRequest.h"
#include "online/SearchReplies.h"
#include "online/SearchRequests.h"
#include "online/SearchWorkers.h"
#include "player/AddFiles.h"
#include "player/BusySpinner.h"
#include "player/MainPages.h"
#include "player/MainUnits.h"
#include "player/Playback.h"
#include "player/Playlist.h"
#include "player/SearchPage.h"
#include "player/SongNames.h"
#include "runtime/DesktopServices.h"
#include "runtime/ListView.h"
#include "runtime/UnitWindow.h"

#include <filesystem>
#include <system_error>

namespace player {

namespace {

const QString kAddMessageTitle = QStringLiteral("Zarvo提醒您：");

struct ChosenResult {
    std::string url;
    std::string name;     // the cache file's name without ".mp3"
    QString failureText;  // the message after a failed download
};

QString Text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

void SetStatus(const QString& text)
{
    if (runtime::UnitWindow* window = MainUnits())
        window->SetCaption(QStringLiteral("状态"), text);
}

void SetSpinner(bool on)
{
    if (on)
        StartBusySpinner();
    else
        StopBusySpinner();
    if (runtime::UnitWindow* window = MainUnits())
        window->SetUnitVisible(QStringLiteral("圆圈"), on);
}

// The cells of the list's current row; nothing without one.
std::optional<QStringList> CurrentRow(const char* list)
{
    runtime::UnitWindow* window = MainUnits();
    runtime::ListView* view = window ? window->List(QString::fromUtf8(list)) : nullptr;
    if (view == nullptr || view->CurrentRow() < 0)
        return std::nullopt;
    QStringList cells;
    for (int column = 0; column < view->ColumnCount(); ++column)
        cells << view->Cell(view->CurrentRow(), column);
    return cells;
}

// Appends the cache file, saves the list and plays the new last entry.
void AddAndPlay(const std::string& file)
{
    AddFilesToPlaylist({file});
    SavePlaylistFile();
    SetSpinner(false);
    SetStatus(QStringLiteral("添加成功！"));
    runtime::UnitWindow* window = MainUnits();
    runtime::ListView* list = window ? window->List(QStringLiteral("播放列表框")) : nullptr;
    PlaySongAtIndex(list ? list->RowCount() : 0);
    SetUnitWidth(QStringLiteral("进度白条"), UnitLeft(QStringLiteral("进度钮")) + 2);
}

void AddResult(const ChosenResult& result)
{
    SetSpinner(true);
    SetStatus(QStringLiteral("正在添加此音乐..."));
    const std::string folder = MusicCacheFolder();
    if (!IsDirectory(folder)) {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
    }
    const std::string file = MusicCacheFile(result.name);
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error)) {
        AddAndPlay(file);
        return;
    }
    if (result.url.find("http://") == std::string::npos) {
        // No address to fetch: the busy state must not turn on forever.
        SetSpinner(false);
        SetStatus(QStringLiteral("添加失败！"));
        return;
    }
    net::DownloadProgress progress;
    const int code = gSocket ? net::HttpDownloadToFile(*gSocket, gDownloadCancel, result.url, file, progress)
                             : net::kDownloadConnectFailed;
    if (code == 0) {
        AddAndPlay(file);
        HighlightPageLabel();
        return;
    }
    // The next try starts from the beginning.
    std::filesystem::remove(file + ".tmp", error);
    runtime::UnitWindow* window = MainUnits();
    runtime::Desktop().MessageBox(window, result.failureText, kAddMessageTitle, runtime::MessageButtons::Ok,
                                  runtime::MessageIcon::Error);
    SetSpinner(false);
    SetStatus(QStringLiteral("添加失败！"));
}

std::string Cell(const QStringList& row, int column) { return row.value(column).toStdString(); }

ChosenResult JoinedNames(const QStringList& row, int title, int singer, std::string url)
{
    ChosenResult result;
    result.url = std::move(url);
    result.name = Cell(row, title) + "-" + Cell(row, singer);
    result.failureText = Text(result.name) + QStringLiteral("添加失败!!");
    return result;
}

}  // namespace

std::string MusicCacheFolder() { return base::ProgramFolder() + "/ZarvoMusicCache/"; }

std::string MusicCacheFile(std::string_view name) { return MusicCacheFolder() + SafeFileName(name) + ".mp3"; }

bool IsDirectory(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

void OnResultList1DoubleClick()
{
    const std::optional<QStringList> row = CurrentRow("超级列表框1");
    if (!row)
        return;
    gHttpReplyText = net::HttpRequestWinHttp(online::NetEasePlayerUrl(ConfiguredOnlineHosts(), Cell(*row, 3)));
    gOnlineSongUrl = online::NetEaseStreamUrl(gHttpReplyText);
    AddResult(JoinedNames(*row, 1, 2, gOnlineSongUrl));
}

void OnResultList2DoubleClick()
{
    const std::optional<QStringList> row = CurrentRow("超级列表框2");
    if (!row)
        return;
    // The mp3 form of the stream, the better one when the server has it.
    std::string url = Cell(*row, 3);
    if (url.find("http://") != std::string::npos)
        url = online::UpgradeQqSongUrl(url);
    ChosenResult result;
    result.url = std::move(url);
    result.name = Cell(*row, 0) + " - " + Cell(*row, 1);
    result.failureText = row->value(0) + row->value(1) + QStringLiteral("添加失败，此音乐无版权!!");
    AddResult(result);
}

void OnSearchResultDoubleClick()
{
    const std::optional<QStringList> row = CurrentRow("歌曲列表");
    if (!row)
        return;
    gOnlineSongUrl = Cell(*row, 3);
    AddResult(JoinedNames(*row, 1, 2, gOnlineSongUrl));
}

void OnSongList1DoubleClick()
{
    const std::optional<QStringList> row = CurrentRow("歌曲列表1");
    if (!row)
        return;
    gOnlineSongUrl = Cell(*row, 2);
    AddResult(JoinedNames(*row, 0, 1, gOnlineSongUrl));
}

void ConnectSearchResultHandlers(runtime::UnitWindow& window)
{
    auto on = [&window](const char* unit, void (*handler)()) {
        window.On(QString::fromUtf8(unit), runtime::UnitEvent::DoubleClick,
                  [handler](const runtime::EventArgs&) { handler(); });
    };
    on("超级列表框1", &OnResultList1DoubleClick);
    on("超级列表框2", &OnResultList2DoubleClick);
    on("歌曲列表", &OnSearchResultDoubleClick);
    on("歌曲列表1", &OnSongList1DoubleClick);
}

}  // namespace player
