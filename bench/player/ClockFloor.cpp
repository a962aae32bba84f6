// The least a Qt program with a window on screen pays for a 30 ms clock: a
// shown window and a timer whose handler does nothing. The spectrum runs on
// such a clock on the UI thread, so the player playing with the spectrum on
// cannot cost less than this program plus the player with the spectrum off.
// player_cpu.sh runs it beside the player and ffplay.
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(224, 34);
    window.show();
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [] {});
    clock.start(30);
    return app.exec();
}
