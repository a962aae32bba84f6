#include "player/PlaybackView.h"

#include <QStyledItemDelegate>

#include <cmath>
#include <set>

#include "state/Globals.h"
#include "audio/AudioEngine.h"
#include "player/MainUnitNames.h"
#include "player/MainUnits.h"
#include "player/ProgressMath.h"
#include "runtime/ListView.h"
#include "runtime/Pictures.h"
#include "runtime/UnitWindow.h"
#include "runtime/Units.h"
#include "windows/PromptWindow.h"

namespace player {

namespace {

QPixmap Art(const char* name, QSize size) {
    return runtime::LoadPicture(QStringLiteral(":/zarvo/") + QLatin1String(name) + QStringLiteral(".svg"), size);
}

// Paths of entries found missing or undecodable, so that the mark follows
// the song when rows move.
std::set<std::string>& UnavailablePaths() {
    static std::set<std::string> paths;
    return paths;
}

// Draws the rows of unavailable songs greyed and struck through.
class UnavailableRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const std::string path = index.siblingAtColumn(0).data().toString().toStdString();
        if (UnavailablePaths().count(path) == 0) return;
        option->font.setStrikeOut(true);
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::HighlightedText})
            option->palette.setColor(role, QColor(0xb8b0bd));
    }
};

void RepaintPlaylist() {
    runtime::UnitWindow* window = MainUnits();
    if (runtime::ListView* list = window ? window->List(kPlaylist) : nullptr) list->viewport()->update();
}

}  // namespace

void ShowPlayPauseLook(bool playing) {
    runtime::UnitWindow* window = MainUnits();
    runtime::ImageButton* button = window ? window->Image(kPlayPauseButton) : nullptr;
    if (button == nullptr) return;
    const QSize size = button->size();
    if (playing)
        button->SetPictures(Art("pause", size), Art("pause-hover", size), Art("play-hover", size));
    else
        button->SetPictures(Art("play", size), Art("play-hover", size), Art("pause-hover", size));
    button->setToolTip(playing ? QStringLiteral("暂停") : QStringLiteral("播放"));
}

void ShowPlayModeButton(PlayMode mode) {
    runtime::UnitWindow* window = MainUnits();
    runtime::ImageButton* button = window ? window->Image(kModeButton) : nullptr;
    if (button == nullptr) return;
    const QSize size = button->size();
    switch (mode) {
        case PlayMode::kSingleRepeat:
            button->SetPictures(Art("mode-single", size), Art("mode-single-hover", size));
            button->setToolTip(QStringLiteral("单曲循环"));
            break;
        case PlayMode::kListLoop:
            button->SetPictures(Art("mode-list", size), Art("mode-list-hover", size));
            button->setToolTip(QStringLiteral("列表循环"));
            break;
        case PlayMode::kShuffle:
            button->SetPictures(Art("mode-shuffle", size), Art("mode-shuffle-hover", size));
            button->setToolTip(QStringLiteral("随机播放"));
            break;
        case PlayMode::kNone:
            break;
    }
}

void MarkEntryAvailable(int n, bool available) {
    if (n < 1 || n > static_cast<int>(gPlaylist.songPaths.size())) return;
    const std::string& path = gPlaylist.songPaths[static_cast<size_t>(n - 1)];
    if (available)
        UnavailablePaths().erase(path);
    else
        UnavailablePaths().insert(path);
    RepaintPlaylist();
}

void WatchUnavailableRows(runtime::ListView& list) { list.setItemDelegate(new UnavailableRowDelegate(&list)); }

bool IsEntryMarkedUnavailable(int n) {
    if (n < 1 || n > static_cast<int>(gPlaylist.songPaths.size())) return false;
    return UnavailablePaths().count(gPlaylist.songPaths[static_cast<size_t>(n - 1)]) != 0;
}

std::string LengthText(int stream) {
    if (!gObjects.audio) return ElapsedText(0);
    const int64_t length = gObjects.audio->GetLengthBytes(stream);
    const double seconds = length > 0 ? gObjects.audio->BytesToSeconds(stream, length) : 0.0;
    return ElapsedText(static_cast<int64_t>(std::trunc(seconds)));
}

void Notify(const QString& title, const QString& text) {
    ShowPrompt(title.toStdString(), text.toStdString(), true, kPromptNoticePicture);
}

void NotifyNoOutput() {
    ShowPrompt("出错啦~~~~ QAQ",
               "Zarvo音乐无法初始化，可能是您的的电脑声卡故障导致无法播放声音，也有可能是声卡驱动问题，重启电脑试试！",
               true, kPromptNoticePicture);
}

}  // namespace player
