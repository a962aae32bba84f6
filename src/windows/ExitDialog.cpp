#include "windows/ExitDialog.h"

#include "desktop/WindowEffects.h"
#include "desktop/WindowShadow.h"
#include "player/MainUnitNames.h"
#include "runtime/UnitWindow.h"
#include "runtime/Units.h"
#include "windows/DialogLook.h"
#include "windows/MiniPlayer.h"

#include <QEventLoop>
#include <QPointer>
#include <QRadioButton>
#include <QSystemTrayIcon>
#include <QTimer>

using runtime::EventArgs;
using runtime::Unit;
using runtime::UnitEvent;
using runtime::UnitKind;

namespace {

const QString kWindowName = QStringLiteral("ExitDialog");
const QString kToTrayChoice = QStringLiteral("单选框1");  // minimise to the tray
const QString kQuitChoice = QStringLiteral("单选框2");    // quit the program
const QString kQuitLabel = QStringLiteral("标签1");       // caption of the quit choice; picks it
const QString kOkButton = QStringLiteral("图形按钮1");
const QString kCloseLabel = QStringLiteral("透明标签1");  // closes without a choice
const QString kDontAskBox = QStringLiteral("选择框1");    // do not ask again
// The dialog opens as blinds, 3 ms a frame.
constexpr int kShowDelayMs = 3;

QPointer<runtime::UnitWindow> sDialog;

QRadioButton* Choice(const QString& unit) { return sDialog ? sDialog->Get<QRadioButton>(unit) : nullptr; }

void SetChoice(const QString& unit, bool on) {
    if (QRadioButton* button = Choice(unit)) button->setChecked(on);
}

bool Chosen(const QString& unit) {
    QRadioButton* button = Choice(unit);
    return button != nullptr && button->isChecked();
}

void DestroyDialog() { CloseAndForget(sDialog); }

// A panel that restarts takes its tray away for a moment: a window hidden
// in the tray comes back only when no tray has come back by then.
constexpr int kTrayGoneGraceMs = 3000;

// Hidden to the tray where a tray shows our icon (also one that appeared
// after the program started); the icon's click brings the window back.
// Without a tray a hidden window could never be reached again, so it is
// minimised instead, and a window hidden in a tray that goes is shown again.
void KeepRunningInBackground(runtime::UnitWindow& main) {
    QSystemTrayIcon* tray = main.TrayIcon();
    if (tray == nullptr || !main.TrayShown()) {
        main.showMinimized();
        return;
    }
    if (!tray->property("zarvoRestores").toBool()) {
        tray->setProperty("zarvoRestores", true);
        QObject::connect(tray, &QSystemTrayIcon::activated, &main, [&main](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger && main.isHidden()) BringForward(main);
        });
        // (The mini player hides the main window too; it stays in its place.)
        auto hiddenInTray = [&main] { return main.isHidden() && CurrentMiniPlayer() == nullptr; };
        QObject::connect(&main, &runtime::UnitWindow::trayShownChanged, &main, [&main, hiddenInTray](bool shown) {
            if (shown || !hiddenInTray()) return;
            QTimer::singleShot(kTrayGoneGraceMs, &main, [&main, hiddenInTray] {
                if (hiddenInTray() && !main.TrayShown()) BringForward(main);
            });
        });
    }
    main.hide();
}

}  // namespace

runtime::WindowSpec ExitDialogSpec() {
    using K = UnitKind;
    runtime::WindowSpec spec;
    spec.name = kWindowName;
    spec.title = QStringLiteral("关闭提示");
    spec.width = 309;
    spec.height = 266;
    spec.frameless = true;
    spec.alwaysOnTop = true;
    spec.background = QColor(0xff, 0xff, 0xff);
    spec.styleSheet = DialogStyle(kWindowName);
    auto& u = spec.units;
    // What the picture of the dialog shows, drawn as units of our own.
    u.push_back(Unit(K::Label, QStringLiteral("标题"), 0, 0, 309, 48, QStringLiteral("关闭提示")).Class("title"));
    u.push_back(
        Unit(K::TransparentLabel, QStringLiteral("问题"), 22, 70, 270, 36, QStringLiteral("点击关闭按钮时，您希望："))
            .Font(14, true));
    u.push_back(Unit(K::TransparentLabel, QStringLiteral("标签2"), 44, 118, 220, 24,
                     QStringLiteral("最小化到系统托盘，不退出程序")));
    u.push_back(Unit(K::TransparentLabel, QStringLiteral("不再提醒"), 44, 225, 120, 24, QStringLiteral("不再提醒"))
                    .Class("hint"));

    u.push_back(Unit(K::RadioButton, kToTrayChoice, 22, 119, 16, 24).Checked());
    u.push_back(Unit(K::RadioButton, kQuitChoice, 22, 149, 16, 24));
    u.push_back(Unit(K::Label, kQuitLabel, 44, 148, 125, 24, QStringLiteral("退出Zarvo音乐")).Hand());
    u.push_back(Unit(K::Button, kOkButton, 200, 222, 82, 31, QStringLiteral("确定")).Class("primary"));
    u.push_back(Unit(K::TransparentLabel, kCloseLabel, 274, 8, 19, 32, QStringLiteral("✕")).Class("close").Hand());
    // Kept for the picture's box; nothing reads it.
    u.push_back(Unit(K::CheckBox, kDontAskBox, 28, 231, 11, 13));
    return spec;
}

runtime::UnitWindow* CreateExitDialog() {
    if (sDialog) return sDialog;
    auto* dialog = new runtime::UnitWindow(ExitDialogSpec());
    sDialog = dialog;
    dialog->On(kWindowName, UnitEvent::Created, [](const EventArgs&) { OnExitDialogCreated(); });
    dialog->On(kOkButton, UnitEvent::Click, [](const EventArgs&) { OnExitDialogOk(); });
    dialog->On(kCloseLabel, UnitEvent::LeftDown, [](const EventArgs&) { OnExitDialogClose(); });
    dialog->On(kQuitLabel, UnitEvent::LeftDown, [](const EventArgs&) { OnExitDialogLabelDown(); });
    dialog->On(kQuitLabel, UnitEvent::LeftUp, [](const EventArgs&) { OnExitDialogLabelUp(); });
    return dialog;
}

void RunExitDialog() {
    runtime::UnitWindow* dialog = CreateExitDialog();
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->Load();
    // An answer given while the dialog was loading needs no loop.
    if (sDialog != dialog || dialog->isHidden()) return;
    QEventLoop loop;
    QObject::connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    QObject::connect(dialog, &runtime::UnitWindow::closedForModal, &loop, &QEventLoop::quit);
    loop.exec();
    if (sDialog == dialog) DestroyDialog();  // closed by the window manager
}

runtime::UnitWindow* CurrentExitDialog() { return sDialog.data(); }

void OnExitDialogCreated() {
    if (!sDialog) return;
    desktop::AttachWindowShadow(sDialog);
    desktop::ShowWindowAnimated(sDialog, desktop::kBlindsEffect, kShowDelayMs);
}

void OnExitDialogOk() {
    runtime::UnitWindow* main = runtime::FindWindow(player::kMainWindowName);
    if (Chosen(kToTrayChoice)) {
        if (main) KeepRunningInBackground(*main);
        DestroyDialog();
    } else if (Chosen(kQuitChoice)) {
        DestroyDialog();
        // The main window's shutdown stops playback, saves and ends the program.
        if (main) main->close();
    }
}

void OnExitDialogClose() {
    desktop::HideWindowAnimated(sDialog);
    DestroyDialog();
}

void OnExitDialogLabelDown() {
    SetChoice(kQuitChoice, true);
    SetChoice(kToTrayChoice, false);
}

void OnExitDialogLabelUp() { SetChoice(kQuitChoice, true); }
