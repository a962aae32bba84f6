// The diagnostics log on the Qt side: messages of the category "zarvo"
// (qCWarning(lcZarvo) << …) obey ZARVO_LOG and go where the Qt-free
// libraries' log lines go (see base/Log.h).
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcZarvo)

namespace runtime {

// Ties the category to ZARVO_LOG and its messages to the diagnostics log;
// messages of other categories are handled as before. Call after the
// application object exists, and again after base::log::ReadEnvironment.
void RouteQtLogging();

}  // namespace runtime
