#include "runtime/Process.h"

#include <QCoreApplication>
#include <QThread>

namespace runtime {

void EndProcess(int code)
{
    QCoreApplication::exit(code);
}

void ProcessPendingMessages()
{
    QCoreApplication::processEvents();
}

bool OnUiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace runtime
