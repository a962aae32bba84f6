#include "player/SongMedia.h"

#include <QByteArray>
#include <QPixmap>

#include "base/Files.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "player/MainUnits.h"
#include "player/SongNames.h"
#include "runtime/Pictures.h"
#include "runtime/UnitWindow.h"
#include "runtime/Units.h"

namespace player {

std::string LyricLinesOf(const std::string& lrcText) {
    std::string out;
    size_t start = 0;
    while (start <= lrcText.size()) {
        size_t end = lrcText.find('\n', start);
        if (end == std::string::npos) end = lrcText.size();
        std::string_view line(lrcText.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Drop the leading tags: [mm:ss.xx] times and [ar:...] information.
        while (!line.empty() && line.front() == '[') {
            size_t close = line.find(']');
            if (close == std::string_view::npos) break;
            line.remove_prefix(close + 1);
        }
        if (!line.empty()) {
            out.append(line);
            out.push_back('\n');
        }
        start = end + 1;
    }
    if (!out.empty()) out.pop_back();
    return out;
}

void ShowSongLyrics(const std::string& displayName) {
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr) return;
    const std::string text = base::DecodeOwnFileText(base::ReadWholeFile(LyricFilePath(displayName)));
    window->SetCaption(QStringLiteral("歌词读入"), QString::fromStdString(text));
    const std::string lines = LyricLinesOf(text);
    window->SetCaption(QStringLiteral("歌词显示"),
                       lines.empty() ? QStringLiteral("暂无歌词") : QString::fromStdString(lines));
}

void ShowSongCover(const std::string& displayName) {
    runtime::UnitWindow* window = MainUnits();
    auto* box = window ? window->Get<runtime::PictureBox>(QStringLiteral("图片框2")) : nullptr;
    if (box == nullptr) return;
    const std::string path = base::ProgramFolder() + "/Pic/d" + SafeFileName(displayName) + ".dpc";
    std::string bytes = base::ReadWholeFile(path);
    QPixmap cover;
    if (!bytes.empty())
        cover = runtime::PictureFromBytes(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), box->size());
    if (cover.isNull()) cover = runtime::LoadPicture(QStringLiteral(":/zarvo/cover-default.svg"), box->size());
    box->SetPicture(cover);
}

}  // namespace player
