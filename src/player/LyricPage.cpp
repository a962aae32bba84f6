#include "player/LyricPage.h"

#include <QFontMetrics>
#include <QLabel>

#include "state/Globals.h"
#include "player/LyricSheet.h"
#include "player/MainUnitNames.h"
#include "player/MainUnits.h"
#include "runtime/Colours.h"
#include "runtime/UnitWindow.h"

namespace player {

namespace {

// Blank pixels between two rows of the lyric.
constexpr int kRowGap = 8;
// Room kept free at each side of a row.
constexpr int kSideMargin = 6;

QString Utf8Text(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Rows of the box: whole rows only, an odd number so that the middle row
// is a row.
size_t RowsOf(const QLabel& box, int pitch) {
    int rows = std::max(1, (box.height() + kRowGap) / std::max(1, pitch));
    if (rows % 2 == 0) --rows;
    return static_cast<size_t>(rows);
}

// One paragraph a row; a line too wide for the box ends in "…", so it never
// takes a second row.
QString PageHtml(const QLabel& box, const std::vector<LyricLine>& lines, LyricPageWindow shown, int current) {
    QFont bold = box.font();
    bold.setBold(true);
    const QFontMetrics plainMetrics(box.font()), boldMetrics(bold);
    const int width = std::max(1, box.width() - 2 * kSideMargin);
    const QString marked = runtime::FromColorRef(gTheme.highlightColour).name();
    QString html;
    for (size_t i = shown.first; i < shown.first + shown.count; ++i) {
        const bool isCurrent = static_cast<int>(i) == current;
        const QFontMetrics& metrics = isCurrent ? boldMetrics : plainMetrics;
        const QString text = metrics.elidedText(Utf8Text(lines[i].text), Qt::ElideRight, width).toHtmlEscaped();
        const int gap = i + 1 < shown.first + shown.count ? kRowGap : 0;
        html += QStringLiteral("<p align=\"center\" style=\"margin:0 0 %1px 0; white-space:pre\">").arg(gap);
        html +=
            isCurrent ? QStringLiteral("<span style=\"color:%1; font-weight:bold\">%2</span>").arg(marked, text) : text;
        html += QStringLiteral("</p>");
    }
    return html;
}

}  // namespace

void ShowLyricPage() {
    runtime::UnitWindow* window = MainUnits();
    auto* box = window ? window->Get<QLabel>(kLyricsText) : nullptr;
    if (box == nullptr) return;
    const std::vector<LyricLine> lines = ParseLyricSheet(window->Caption(kLyricsSource).toStdString());
    if (lines.empty()) {
        box->setTextFormat(Qt::PlainText);
        box->setText(QStringLiteral("暂无歌词"));
        return;
    }
    const int current = CurrentLyricLine(lines, SecondsOfTimeText(window->Caption(kTimeLabel).toStdString()));
    const int pitch = QFontMetrics(box->font()).lineSpacing() + kRowGap;
    const LyricPageWindow shown = LyricPageWindowAt(lines.size(), current, RowsOf(*box, pitch));
    box->setTextFormat(Qt::RichText);
    box->setText(PageHtml(*box, lines, shown, current));
}

}  // namespace player
