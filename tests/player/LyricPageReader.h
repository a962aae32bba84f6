// Reads the lyrics page as a user sees it: the lines of 歌词显示, and the
// line drawn bold in a colour of its own (the line being sung).
#pragma once

#include <QLabel>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>

#include "runtime/UnitWindow.h"

namespace playertest {

struct ShownLyric {
    QStringList lines;
    int marked = -1;  // index into lines; -1: none
    QString Text() const { return lines.join(QLatin1Char('\n')); }
};

inline ShownLyric ReadLyricPage(const runtime::UnitWindow& window) {
    ShownLyric shown;
    const auto* box = window.Get<QLabel>(QStringLiteral("歌词显示"));
    if (box == nullptr) return shown;
    QTextDocument document;
    document.setDefaultFont(box->font());
    if (box->textFormat() == Qt::RichText)
        document.setHtml(box->text());
    else
        document.setPlainText(box->text());
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            if (format.fontWeight() >= QFont::Bold && format.hasProperty(QTextFormat::ForegroundBrush))
                shown.marked = static_cast<int>(shown.lines.size());
        }
        shown.lines << block.text();
    }
    return shown;
}

}  // namespace playertest
