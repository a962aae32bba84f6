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

void PostToUiThread(std::function<void()> work)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

void CallOnUiThread(const std::function<void()>& work)
{
    if (OnUiThread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), work, Qt::BlockingQueuedConnection);
}

} // namespace runtime
