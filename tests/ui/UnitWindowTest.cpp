/*
 * Tests the runtime layer. UnitWindow builds named units from a WindowSpec at their given
 * geometry, and turns Qt input into UnitEvents for handlers bound with On. Also covered are
 * timers, menus, dropped files, the tray icon, ListView, work handed to the UI thread, and the
 * drawing units. Most tests build the same SampleWindow and collect handler calls as formatted
 * lines through Recorded, so a whole sequence is compared in one expectation. SendMouse drives
 * input directly, while RunEventsFor, RunEventsUntil and uitest::WaitFor run the event loop where
 * a result arrives later.
 */
#include "runtime/ListView.h"
#include "runtime/Process.h"
#include "runtime/UnitWindow.h"
#include "runtime/Units.h"

#include <QAction>
#include <QApplication>
#include <QBackingStore>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QSlider>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include "QtPrinting.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace runtime;

namespace {

// One unit of most kinds. The tab control 选择夹1 gets two pages from its caption "一\n二": 列表1 sits on
// page 1 and 画板1 on page 0. The picture box is hidden, and the timer and drop target have no
// geometry.
WindowSpec SampleWindow() {
    WindowSpec spec;
    spec.name = QStringLiteral("样例窗口");
    spec.title = QStringLiteral("样例");
    spec.width = 400;
    spec.height = 300;
    spec.frameless = true;
    spec.units = {
        Unit(UnitKind::TransparentLabel, QStringLiteral("标题条"), 0, 0, 400, 30, QStringLiteral("标题")),
        Unit(UnitKind::ImageButton, QStringLiteral("图形按钮1"), 10, 40, 35, 36),
        Unit(UnitKind::EditBox, QStringLiteral("编辑框1"), 60, 40, 120, 24),
        Unit(UnitKind::CheckBox, QStringLiteral("选择框1"), 190, 40, 100, 24, QStringLiteral("开关")),
        Unit(UnitKind::TrackBar, QStringLiteral("滑块条1"), 10, 380, 200, 16).Range(0, 1000),
        Unit(UnitKind::TabControl, QStringLiteral("选择夹1"), 0, 80, 400, 200, QStringLiteral("一\n二")),
        Unit(UnitKind::ListView, QStringLiteral("列表1"), 5, 5, 380, 150)
            .In(QStringLiteral("选择夹1"), 1)
            .Columns({{QStringLiteral("路径"), 0}, {QStringLiteral("名称"), 200}, {QStringLiteral("时长"), 60}}),
        Unit(UnitKind::DrawingBoard, QStringLiteral("画板1"), 5, 5, 100, 40).In(QStringLiteral("选择夹1"), 0),
        Unit(UnitKind::PictureBox, QStringLiteral("图片框1"), 300, 40, 20, 20).Hidden(),
        Unit(UnitKind::Timer, QStringLiteral("时钟1")),
        Unit(UnitKind::DropTarget, QStringLiteral("拖放对象1")),
    };
    // The middle entry is empty. The third field makes 模式1 checkable, which the menu test asserts.
    spec.menus = {{QStringLiteral("菜单1"),
                   {{QStringLiteral("项目1"), QStringLiteral("项目一")},
                    {},
                    {QStringLiteral("模式1"), QStringLiteral("模式"), true}}}};
    return spec;
}

void SendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, QPoint at) {
    // On a release no button is held any more; otherwise the event's own button is held, as in
    // real Qt mouse events.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void RunEventsFor(int ms) {
    QEventLoop loop;
    // A local loop quit by a single-shot timer keeps handling every event, timer ticks included,
    // for about `ms` milliseconds.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs events until done() holds or two seconds pass; a loaded machine may
// deliver a fast timer's ticks late but must deliver them.
bool RunEventsUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 2000) RunEventsFor(5);
    return done();
}

struct Recorded {
    QStringList events;
    // The handler captures `this`, so the Recorded object must outlive every raise of the handlers
    // it made. trimmed() drops the trailing space when the path is empty, giving for example "down
    // x=12 y=7 key=0 index=-1".
    Handler Record(const QString& what) {
        return [this, what](const EventArgs& a) {
            events << QStringLiteral("%1 x=%2 y=%3 key=%4 index=%5 %6")
                          .arg(what)
                          .arg(a.x)
                          .arg(a.y)
                          .arg(a.key)
                          .arg(a.index)
                          .arg(a.path)
                          .trimmed();
        };
    }
};

}  // namespace

TEST(UnitWindow, BuildsUnitsByNameAtTheirGeometry) {
    UnitWindow window(SampleWindow());
    EXPECT_EQ(window.objectName(), QStringLiteral("样例窗口"));
    EXPECT_EQ(window.size(), QSize(400, 300));
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);

    struct Case {
        const char* name;
        QRect geometry;
    };
    for (const Case& c : {Case{"标题条", {0, 0, 400, 30}}, Case{"图形按钮1", {10, 40, 35, 36}},
                          Case{"滑块条1", {10, 380, 200, 16}}, Case{"列表1", {5, 5, 380, 150}}}) {
        // Each unit is a child found by its object name, and Widget returns that same object.
        QWidget* unit = window.findChild<QWidget*>(QString::fromUtf8(c.name));
        ASSERT_NE(unit, nullptr) << c.name;
        EXPECT_EQ(unit, window.Widget(QString::fromUtf8(c.name)));
        EXPECT_EQ(unit->geometry(), c.geometry) << c.name;
    }
    // Units on a page of a tab control are children of that page.
    auto* tabs = window.Get<TabControl>(QStringLiteral("选择夹1"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->count(), 2);
    // A page's units have the page widget as their parent, not the tab control.
    EXPECT_EQ(window.Widget(QStringLiteral("列表1"))->parentWidget(), tabs->Page(1));
    EXPECT_EQ(window.Widget(QStringLiteral("画板1"))->parentWidget(), tabs->Page(0));
    EXPECT_TRUE(window.Widget(QStringLiteral("图片框1"))->isHidden());
    EXPECT_NE(window.Timer(QStringLiteral("时钟1")), nullptr);
    EXPECT_NE(window.MenuItem(QStringLiteral("模式1")), nullptr);
    EXPECT_EQ(window.Find(QStringLiteral("没有这个")), nullptr);
    // FindWindow looks a window up by the spec's name.
    EXPECT_EQ(FindWindow(QStringLiteral("样例窗口")), &window);
}

// Find may ask whether a unit exists; every other lookup by name treats a
// name the window lacks as a programming error and stops a debug build.
TEST(UnitWindowDeathTest, LookupOfAMissingUnitStopsADebugBuild) {
#ifdef QT_NO_DEBUG
    GTEST_SKIP() << "assertions are compiled out of this build";
#else
    // The "threadsafe" style re-runs the test binary for each death statement instead of forking
    // the current process, which already has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    UnitWindow window(SampleWindow());
    EXPECT_DEATH(window.Widget(QStringLiteral("没有这个")), "has no unit");
    EXPECT_DEATH(window.SetCaption(QStringLiteral("没有这个"), QStringLiteral("x")), "has no unit");
    EXPECT_DEATH(window.On(QStringLiteral("没有这个"), UnitEvent::Click, {}), "has no unit");
#endif
}

TEST(UnitWindow, WindowSettingsOfTheTable) {
    WindowSpec spec = SampleWindow();
    spec.left = 30;
    spec.top = 40;
    spec.alwaysOnTop = true;
    spec.toolWindow = true;
    spec.background = QColor(0x102030);
    UnitWindow window(spec);
    EXPECT_EQ(window.pos(), QPoint(30, 40));
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window.windowFlags() & Qt::Tool, Qt::Tool);
    // The bottom-right pixel, at (399, 299), shows the spec's background colour.
    EXPECT_EQ(window.grab().toImage().pixelColor(399, 299), QColor(0x102030));

    // Without a position the window is centred on the screen.
    UnitWindow centred(SampleWindow());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // A tolerance of 2 pixels allows for rounding when centring.
    EXPECT_LE((centred.geometry().center() - screen.center()).manhattanLength(), 2);
}

TEST(UnitWindow, DispatchesMouseKeyAndFocusEvents) {
    UnitWindow window(SampleWindow());
    window.show();
    Recorded r;
    const QString strip = QStringLiteral("标题条");
    // One handler for each mouse event on the label 标题条, each recorded under its own word.
    for (auto [event, what] : {std::pair{UnitEvent::LeftDown, "down"},
                               {UnitEvent::LeftUp, "up"},
                               {UnitEvent::Click, "click"},
                               {UnitEvent::RightClick, "right"},
                               {UnitEvent::DoubleClick, "double"}})
        window.On(strip, event, r.Record(QString::fromUtf8(what)));
    window.On(QStringLiteral("编辑框1"), UnitEvent::KeyDown, r.Record(QStringLiteral("key")));
    window.On(QStringLiteral("图形按钮1"), UnitEvent::Click, r.Record(QStringLiteral("button")));

    QWidget* label = window.Widget(strip);
    SendMouse(label, QEvent::MouseButtonPress, Qt::LeftButton, {12, 7});
    SendMouse(label, QEvent::MouseButtonRelease, Qt::LeftButton, {12, 7});
    // A double click arrives as its own event, and the expected list shows no click for it.
    SendMouse(label, QEvent::MouseButtonDblClick, Qt::LeftButton, {3, 4});
    SendMouse(label, QEvent::MouseButtonPress, Qt::RightButton, {5, 6});
    SendMouse(label, QEvent::MouseButtonRelease, Qt::RightButton, {5, 6});
    // A release outside the unit is no click.
    SendMouse(label, QEvent::MouseButtonPress, Qt::LeftButton, {12, 7});
    // x=500 lies beyond the 400-wide label: the press and release are still reported, but no click
    // follows.
    SendMouse(label, QEvent::MouseButtonRelease, Qt::LeftButton, {500, 7});

    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(window.Widget(QStringLiteral("编辑框1")), &enter);
    // The expected list shows Return arriving as key 13 and A as key 65.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(window.Widget(QStringLiteral("编辑框1")), &letter);
    // A button's click carries no position, so x and y stay 0.
    window.Get<ImageButton>(QStringLiteral("图形按钮1"))->click();

    EXPECT_EQ(r.events, (QStringList{"down x=12 y=7 key=0 index=-1", "up x=12 y=7 key=0 index=-1",
                                     "click x=12 y=7 key=0 index=-1", "double x=3 y=4 key=0 index=-1",
                                     "right x=5 y=6 key=0 index=-1", "down x=12 y=7 key=0 index=-1",
                                     "up x=500 y=7 key=0 index=-1", "key x=0 y=0 key=13 index=-1",
                                     "key x=0 y=0 key=65 index=-1", "button x=0 y=0 key=0 index=-1"}));
}

TEST(UnitWindow, ChangedEventsFollowTheUnitKind) {
    UnitWindow window(SampleWindow());
    Recorded r;
    window.On(QStringLiteral("滑块条1"), UnitEvent::Changed, r.Record(QStringLiteral("track")));
    window.On(QStringLiteral("选择框1"), UnitEvent::Changed, r.Record(QStringLiteral("check")));
    window.On(QStringLiteral("选择夹1"), UnitEvent::PageChanged, r.Record(QStringLiteral("page")));
    window.On(QStringLiteral("列表1"), UnitEvent::Changed, r.Record(QStringLiteral("row")));

    // A track bar's position written from code raises its changed event.
    window.Get<QSlider>(QStringLiteral("滑块条1"))->setValue(640);
    // A check box set from code raises nothing; a click does.
    auto* check = window.Get<QCheckBox>(QStringLiteral("选择框1"));
    // Setting the check box from code raises nothing. The click then toggles it back off, so the
    // one check event carries index 0.
    check->setChecked(true);
    check->click();
    window.Get<TabControl>(QStringLiteral("选择夹1"))->setCurrentIndex(1);
    ListView* list = window.List(QStringLiteral("列表1"));
    list->AddRows({{"/a.mp3", "a"}, {"/b.mp3", "b"}});
    list->SetCurrentRow(1);
    // The list reports row 1 and then -1 when the selection is cleared.
    list->SetCurrentRow(-1);

    EXPECT_EQ(r.events,
              (QStringList{"track x=0 y=0 key=0 index=640", "check x=0 y=0 key=0 index=0", "page x=0 y=0 key=0 index=1",
                           "row x=0 y=0 key=0 index=1", "row x=0 y=0 key=0 index=-1"}));
}

TEST(UnitWindow, BindingAnEventAgainReplacesTheHandler) {
    UnitWindow window(SampleWindow());
    int first = 0, second = 0;
    window.On(QStringLiteral("图形按钮1"), UnitEvent::Click, [&](const EventArgs&) { ++first; });
    window.On(QStringLiteral("图形按钮1"), UnitEvent::Click, [&](const EventArgs&) { ++second; });
    // Raise reports whether a handler was bound for that event: Click is bound, LeftDown is not.
    EXPECT_TRUE(window.Raise(QStringLiteral("图形按钮1"), UnitEvent::Click));
    EXPECT_FALSE(window.Raise(QStringLiteral("图形按钮1"), UnitEvent::LeftDown));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST(UnitWindow, LoadRaisesCreatedAndKeepsAWindowTheHandlerHid) {
    // Both cases run. Created fires inside Load while the window is still hidden, and Load shows
    // it afterwards unless the handler hid it.
    for (const bool hide : {false, true}) {
        UnitWindow window(SampleWindow());
        bool created = false;
        window.On(window.objectName(), UnitEvent::Created, [&](const EventArgs&) {
            created = true;
            EXPECT_FALSE(window.isVisible());
            if (hide) window.hide();
        });
        window.Load();
        EXPECT_TRUE(created);
        EXPECT_EQ(window.isVisible(), !hide);
    }
}

TEST(UnitWindow, MenuItemsAndDroppedFilesRaiseEvents) {
    UnitWindow window(SampleWindow());
    Recorded r;
    window.On(QStringLiteral("项目1"), UnitEvent::Click, r.Record(QStringLiteral("item")));
    window.On(QStringLiteral("拖放对象1"), UnitEvent::FileDropped, r.Record(QStringLiteral("drop")));
    window.MenuItem(QStringLiteral("项目1"))->trigger();
    EXPECT_TRUE(window.MenuItem(QStringLiteral("模式1"))->isCheckable());

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/音乐/一.mp3")), QUrl(QStringLiteral("https://example.org/x")),
                  QUrl::fromLocalFile(QStringLiteral("/音乐/二.flac"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    // The drag must be accepted at entry, or the drop would not arrive.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    EXPECT_EQ(r.events, (QStringList{"item x=0 y=0 key=0 index=-1", "drop x=0 y=0 key=0 index=-1 /音乐/一.mp3",
                                     "drop x=0 y=0 key=0 index=-1 /音乐/二.flac"}));
}

TEST(UnitTimer, IntervalZeroStopsAndWorkersHandTheChangeOver) {
    UnitWindow window(SampleWindow());
    UnitTimer* timer = window.Timer(QStringLiteral("时钟1"));
    int ticks = 0;
    window.On(QStringLiteral("时钟1"), UnitEvent::Tick, [&](const EventArgs&) { ++ticks; });
    // A new timer is stopped until it is given an interval.
    EXPECT_FALSE(timer->IsRunning());

    timer->SetInterval(5);
    EXPECT_TRUE(RunEventsUntil([&] { return ticks > 2; }));
    // Interval 0 stops the timer, and no tick arrives during the next 40 ms.
    timer->SetInterval(0);
    EXPECT_FALSE(timer->IsRunning());
    const int stoppedAt = ticks;
    RunEventsFor(40);
    EXPECT_EQ(ticks, stoppedAt);

    // Started from a worker thread, the timer runs on its own thread.
    std::thread([timer] { timer->SetInterval(5); }).join();
    // The interval set by the worker is readable at once after the worker is joined, and ticks
    // then follow on the UI thread.
    EXPECT_EQ(timer->Interval(), 5);
    EXPECT_TRUE(RunEventsUntil([&] { return ticks > stoppedAt; }));
    // A later stop on the UI thread wins over an earlier start from a worker.
    std::thread([timer] { timer->SetInterval(5); }).join();
    // The worker's start was issued first, so this stop must decide the final state.
    timer->SetInterval(0);
    const int stoppedAgain = ticks;
    RunEventsFor(40);
    EXPECT_EQ(ticks, stoppedAgain);
    EXPECT_FALSE(timer->IsRunning());
}

TEST(ListView, CellsRowsAndCurrentRow) {
    ListView list;
    // Column 0 is given width 0 and holds the path; cells beyond the three columns are not kept.
    list.SetColumns({{QStringLiteral("路径"), 0}, {QStringLiteral("序号"), 40, true}, {QStringLiteral("名称"), 200}});
    EXPECT_EQ(list.CurrentRow(), -1);
    // AddRow returns the index of the new row.
    EXPECT_EQ(list.AddRow({"/a.mp3", "  1", "a"}), 0);
    EXPECT_EQ(list.AddRow({"/b.mp3", "  2"}), 1);                // missing cells are empty
    EXPECT_EQ(list.AddRow({"/c.mp3", "  3", "c", "extra"}), 2);  // extra cells are dropped
    EXPECT_EQ(list.Cell(1, 2), QString());
    EXPECT_EQ(list.Cell(2, 2), QStringLiteral("c"));
    // A row or column out of range reads as an empty string; a negative row cannot be set.
    EXPECT_EQ(list.Cell(3, 0), QString());
    EXPECT_EQ(list.Cell(0, 3), QString());
    EXPECT_TRUE(list.SetCell(1, 2, QStringLiteral("b")));
    EXPECT_FALSE(list.SetCell(-1, 0, QStringLiteral("x")));

    list.SetCurrentRow(2);
    EXPECT_EQ(list.CurrentRow(), 2);
    list.SetCurrentRow(7);  // past the end clears the selection
    EXPECT_EQ(list.CurrentRow(), -1);

    EXPECT_TRUE(list.RemoveRow(0));
    EXPECT_FALSE(list.RemoveRow(5));
    EXPECT_EQ(list.RowCount(), 2);
    // After row 0 is removed, the old row 1, whose cell was set to "b", becomes row 0.
    EXPECT_EQ(list.Cell(0, 2), QStringLiteral("b"));
    list.InsertRow(0, {"/z.mp3", "  0", "z"});
    EXPECT_EQ(list.Cell(0, 0), QStringLiteral("/z.mp3"));
    list.Clear();
    EXPECT_EQ(list.RowCount(), 0);
}

TEST(ListView, TenThousandRowsLoadQuickly) {
    ListView list;
    list.SetColumns({{QStringLiteral("路径"), 0}, {QStringLiteral("名称"), 200}});
    list.resize(600, 400);
    list.show();
    std::vector<QStringList> rows;
    for (int i = 0; i < 10000; ++i)
        rows.push_back({QStringLiteral("/music/%1.mp3").arg(i), QStringLiteral("歌曲 %1").arg(i)});
    QElapsedTimer clock;
    clock.start();
    // The timing covers adding all rows, selecting the last one and handling the events that
    // follow, which together must take under a second.
    list.AddRows(rows);
    list.SetCurrentRow(9999);
    QApplication::processEvents();
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(list.RowCount(), 10000);
    EXPECT_EQ(list.Cell(9999, 1), QStringLiteral("歌曲 9999"));
}

TEST(UnitWindow, TitleDragFollowsTheMouseWhereTheWindowManagerCannotMove) {
    UnitWindow window(SampleWindow());
    window.move(100, 100);
    window.show();
    QWidget* strip = window.Widget(QStringLiteral("标题条"));
    window.On(QStringLiteral("标题条"), UnitEvent::LeftDown,
              [&](const EventArgs& a) { window.BeginWindowDrag(strip->mapToGlobal(QPoint(a.x, a.y))); });
    const QPoint start = window.pos();
    SendMouse(strip, QEvent::MouseButtonPress, Qt::LeftButton, {20, 10});
    // The offscreen platform has no window-manager move, so the window follows.
    QMouseEvent move(QEvent::MouseMove, QPointF(70, 40), strip->mapToGlobal(QPointF(70, 40)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(strip, &move);
    // The mouse moved from (20, 10) to (70, 40), so the window moves by (50, 30).
    EXPECT_EQ(window.pos() - start, QPoint(50, 30));
    SendMouse(strip, QEvent::MouseButtonRelease, Qt::LeftButton, {70, 40});
    const QPoint dropped = window.pos();
    QMouseEvent after(QEvent::MouseMove, QPointF(90, 90), strip->mapToGlobal(QPointF(90, 90)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(strip, &after);
    // After the release, moving the mouse no longer moves the window.
    EXPECT_EQ(window.pos(), dropped);
}

TEST(UnitWindow, ModalLoadReturnsWhenTheWindowCloses) {
    UnitWindow window(SampleWindow());
    bool closing = false;
    window.On(window.objectName(), UnitEvent::AboutToDestroy, [&](const EventArgs&) { closing = true; });
    // The close is queued on the window before LoadModal runs its own loop and is delivered from
    // there. LoadModal returns only after the close, which also raises AboutToDestroy.
    QTimer::singleShot(10, &window, [&window] { window.close(); });
    window.LoadModal();
    EXPECT_TRUE(closing);
    EXPECT_FALSE(window.isVisible());
}

TEST(UnitWindow, TrayIconWaitsForATrayAndFollowsItsComingAndGoing) {
    bool tray = false;
    // The probe replaces the real tray check. The window polls it, so WaitFor must run events
    // until a change arrives.
    UnitWindow::SetTrayProbe([&tray] { return tray; });
    UnitWindow window(SampleWindow());
    std::vector<bool> changes;
    QObject::connect(&window, &UnitWindow::trayShownChanged, [&](bool shown) { changes.push_back(shown); });
    QPixmap art(16, 16);
    art.fill(Qt::red);
    EXPECT_FALSE(window.ShowTrayIcon(QIcon(art), QStringLiteral("Zarvo音乐 7"))) << "no tray yet";
    // ShowTrayIcon reports false while there is no tray, but the icon is created and waits.
    ASSERT_NE(window.TrayIcon(), nullptr) << "the icon waits for a tray";
    EXPECT_FALSE(window.TrayShown());

    tray = true;  // a panel starts
    uitest::WaitFor([&] { return changes.size() >= 1; });
    EXPECT_EQ(changes, std::vector<bool>{true});
    EXPECT_TRUE(window.TrayShown());
    tray = false;  // and ends
    uitest::WaitFor([&] { return changes.size() >= 2; });
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    EXPECT_FALSE(window.TrayShown());

    // After HideTrayIcon, a tray appearing does not bring the icon back.
    window.HideTrayIcon();
    tray = true;
    EXPECT_FALSE(window.TrayShown()) << "an icon that is not wanted stays away";
    // Resets the probe so that later tests use the real tray check.
    UnitWindow::SetTrayProbe({});
}

TEST(UiThread, WorkersHandWorkToTheUiThread) {
    ListView list;
    list.SetColumns({{QStringLiteral("名称"), 100}});
    std::vector<bool> ranOnUi;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        PostToUiThread([&] {
            ranOnUi.push_back(OnUiThread());
            list.AddRow({QStringLiteral("一")});
        });
        // Runs after the posted work: both go through the same queue.
        CallOnUiThread([&] {
            ranOnUi.push_back(OnUiThread());
            list.AddRow({QStringLiteral("二")});
        });
        done = true;
    });
    // The main thread runs events inside WaitFor until the worker is done, so the posted work can
    // run on it; the join comes only after that.
    uitest::WaitFor([&] { return done.load(); });
    worker.join();
    // Both pieces of work ran on the UI thread, in the order they were posted.
    EXPECT_EQ(ranOnUi, (std::vector<bool>{true, true}));
    EXPECT_EQ(list.Cell(0, 0), QStringLiteral("一"));
    EXPECT_EQ(list.Cell(1, 0), QStringLiteral("二"));
}

TEST(UnitPictures, BoardsAndImageButtonsShowWhatTheyHold) {
    UnitWindow window(SampleWindow());
    window.show();
    auto* board = window.Get<DrawingBoard>(QStringLiteral("画板1"));
    // The canvas has the board's own size from the spec.
    ASSERT_EQ(board->Canvas().size(), QSize(100, 40));
    // The Paint handler draws into the board's canvas before it is shown.
    window.On(QStringLiteral("画板1"), UnitEvent::Paint,
              [board](const EventArgs&) { board->Canvas().fill(QColor(0x20, 0x40, 0x60)); });
    // grab() paints the board, which raises Paint first, so the colour filled in the handler is
    // what appears.
    EXPECT_EQ(board->grab().toImage().pixelColor(50, 20), QColor(0x20, 0x40, 0x60));

    auto* button = window.Get<ImageButton>(QStringLiteral("图形按钮1"));
    auto solid = [](QRgb rgb) {
        QPixmap picture(35, 36);
        picture.fill(QColor(rgb));
        return picture;
    };
    // A button at rest shows the first picture, red. Held down it shows the third, blue, and with
    // no pressed picture it falls back to the second, green.
    button->SetPictures(solid(0xff0000), solid(0x00ff00), solid(0x0000ff));
    EXPECT_EQ(button->grab().toImage().pixel(10, 10), 0xffff0000u);
    button->setDown(true);
    EXPECT_EQ(button->grab().toImage().pixel(10, 10), 0xff0000ffu);
    // Without a pressed picture a held button keeps the hover look.
    button->SetPressedPicture({});
    EXPECT_EQ(button->grab().toImage().pixel(10, 10), 0xff00ff00u);
}

// A board redrawn many times a second goes to the window's backing store
// without a repaint, but never over a widget stacked above it.
TEST(UnitPictures, AnOpaqueBoardShowsItsCanvasAtOnceWhereNothingCoversIt) {
    QWidget window;
    window.resize(200, 100);
    auto* board = new DrawingBoard(&window);
    board->setGeometry(10, 10, 100, 40);
    window.show();
    uitest::WaitFor([&] { return window.windowHandle()->isExposed(); });
    QApplication::processEvents();
    const QColor ink(0x20, 0x40, 0x60);
    board->Canvas().fill(ink);
    // Without WA_OpaquePaintEvent the board refuses to draw at once.
    EXPECT_FALSE(board->ShowNow(board->rect()));  // may be see-through: only a repaint blends it
    board->setAttribute(Qt::WA_OpaquePaintEvent);
    ASSERT_TRUE(board->ShowNow(QRect(0, 0, 50, 40)));
    const auto* pixels = static_cast<const QImage*>(window.backingStore()->paintDevice());
    // Window pixel (30, 30) lies at board pixel (20, 20), inside the shown area of 0–50. Window
    // pixel (80, 30) lies at board x=70, outside it.
    EXPECT_EQ(pixels->pixelColor(30, 30), ink);
    EXPECT_NE(pixels->pixelColor(80, 30), ink);  // outside the area shown

    auto* label = new QLabel(&window);  // later child: stacked above the board
    // The label covers window x 90–130, y 20–30, and so overlaps the board's right end at window x
    // 10–110.
    label->setGeometry(90, 20, 40, 10);
    label->show();
    board->Canvas().fill(Qt::red);
    // The whole board overlaps the label, so nothing is drawn and the old colour stays.
    EXPECT_FALSE(board->ShowNow(board->rect()));
    EXPECT_EQ(pixels->pixelColor(30, 30), ink);
    // Board x 0–50 is window x 10–60, which is clear of the label.
    ASSERT_TRUE(board->ShowNow(QRect(0, 0, 50, 40)));  // clear of the label
    EXPECT_EQ(pixels->pixelColor(30, 30), QColor(Qt::red));
    board->hide();
    // A hidden board draws nothing.
    EXPECT_FALSE(board->ShowNow(QRect(0, 0, 50, 40)));
}
