/*
 * Sends Qt messages of the category named kCategoryName to base::log, and lets base::log's levels
 * decide which message types that category has enabled; other categories keep the handler and
 * filter installed before. The first RouteQtLogging call installs both and saves the previous
 * ones; later calls only install the filter again, so Qt runs it over every category and changed
 * levels take effect.
 */
#include "runtime/Logging.h"

#include "base/Log.h"

#include <cstring>

namespace {
constexpr char kCategoryName[] = "zarvo";
}

Q_LOGGING_CATEGORY(lcZarvo, kCategoryName)

namespace runtime {
namespace {

QLoggingCategory::CategoryFilter gOtherFilter = nullptr;
QtMessageHandler gOtherHandler = nullptr;

bool IsOurs(const char* category) {
    // By name: the filter runs while Qt registers a category, when the
    // category object itself may not be asked for.
    return category != nullptr && std::strcmp(category, kCategoryName) == 0;
}

// Critical, fatal and any other type count as Error.
base::log::Level LevelOf(QtMsgType type) {
    switch (type) {
        case QtDebugMsg:
            return base::log::Level::Debug;
        case QtInfoMsg:
            return base::log::Level::Info;
        case QtWarningMsg:
            return base::log::Level::Warning;
        default:
            return base::log::Level::Error;
    }
}

void FilterCategories(QLoggingCategory* category) {
    // The previous filter runs first for every category, so ours then overrides the settings of
    // our category alone.
    if (gOtherFilter) gOtherFilter(category);
    if (!IsOurs(category->categoryName())) return;
    for (QtMsgType type : {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg})
        category->setEnabled(type, base::log::Enabled(LevelOf(type)));
}

void HandleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (IsOurs(context.category))
        base::log::Write(LevelOf(type), "qt", message.toStdString());
    else if (gOtherHandler)
        gOtherHandler(type, context, message);
}

}  // namespace

void RouteQtLogging() {
    static bool routed = false;
    if (routed) {
        // installFilter would return FilterCategories itself here; storing that in gOtherFilter
        // would make the filter call itself without end.
        QLoggingCategory::installFilter(FilterCategories);  // applies the filter to every category again
        return;
    }
    routed = true;
    gOtherHandler = qInstallMessageHandler(HandleMessage);
    gOtherFilter = QLoggingCategory::installFilter(FilterCategories);
}

}  // namespace runtime
