// Runs the Qt event loop of a test until a condition holds.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

namespace uitest {

// Handles events until done() holds or timeoutMs pass; gives done()'s last
// answer.
template <typename Done>
bool WaitFor(Done done, int timeoutMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

}  // namespace uitest
