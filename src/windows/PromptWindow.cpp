#include "windows/PromptWindow.h"

#include "state/Globals.h"
#include "desktop/WindowEffects.h"
#include "desktop/WindowShadow.h"
#include "player/MainUnitNames.h"
#include "runtime/Pictures.h"
#include "runtime/Process.h"
#include "runtime/UnitWindow.h"
#include "runtime/Units.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QPointer>
#include <QTimer>

using runtime::Unit;
using runtime::UnitKind;

namespace {

const QString kPromptName = QStringLiteral("PromptWindow");
const QString kBackground = QStringLiteral("提示背景");
const QString kTitle = QStringLiteral("万能标题");    // the prompt's title; drags the window
const QString kMessage = QStringLiteral("万能内容");  // the message
const QString kOkButton = QStringLiteral("确定");
const QString kCancelButton = QStringLiteral("取消");
const QString kCloseButton = QStringLiteral("图形按钮8");  // closes as cancel
constexpr int kOkOnlyLeft = 284;
constexpr int kOkBesideCancelLeft = 197;
// Opening pattern: one of the twelve, 5 ms a step.
constexpr int kShowDelayMs = 5;
// A window manager that gives a new window no focus never activates the
// prompt: it comes into view after this long all the same.
constexpr int kShowWithoutActivationMs = 300;
constexpr char kShownProperty[] = "zarvo-prompt-shown";

QPointer<runtime::UnitWindow> sPrompt;

QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

QString Art(const char* name) { return QStringLiteral(":/zarvo/") + QLatin1String(name) + QStringLiteral(".svg"); }

void MoveOk(runtime::UnitWindow& prompt, int left) {
    if (QWidget* ok = prompt.Widget(kOkButton)) ok->move(left, ok->y());
}

// Texts, layout and picture from the request globals.
void ApplyRequest(runtime::UnitWindow& prompt) {
    prompt.SetCaption(kTitle, Text(gPrompt.title));
    prompt.SetCaption(kMessage, Text(gPrompt.text));
    prompt.setWindowTitle(Text(gPrompt.title));
    // OK only: 确定 covers the cancel face that both pictures carry.
    MoveOk(prompt, gPrompt.okOnly ? kOkOnlyLeft : kOkBesideCancelLeft);
    if (auto* cancel = prompt.Widget(kCancelButton)) cancel->setVisible(!gPrompt.okOnly);
    if (auto* background = prompt.Get<runtime::PictureBox>(kBackground)) {
        if (gPrompt.picture == kPromptErrorPicture)
            background->SetPicture(runtime::LoadPicture(Art("prompt-error"), background->size()));
        else if (gPrompt.picture == kPromptNoticePicture)
            background->SetPicture(runtime::LoadPicture(Art("prompt-notice"), background->size()));
    }
}

void HideMainWindow() {
    if (runtime::UnitWindow* main = runtime::FindWindow(player::kMainWindowName)) main->hide();
}

void ClosePrompt() {
    if (gPrompt.exitOnClose) {
        HideMainWindow();
        runtime::EndProcess(0);
        return;
    }
    if (!sPrompt) return;
    // The reverse of the opening; a click during the opening closes at once.
    desktop::HideWindowAnimated(sPrompt);
    if (sPrompt) {
        sPrompt->hide();
        sPrompt->deleteLater();
        sPrompt = nullptr;
    }
}

}  // namespace

runtime::WindowSpec PromptWindowSpec() {
    runtime::WindowSpec spec;
    spec.name = kPromptName;
    spec.title = QStringLiteral("Zarvo音乐");
    spec.width = 365;
    spec.height = 174;
    spec.frameless = true;
    spec.styleSheet = QStringLiteral("QLabel { color: #3d3846; }");
    spec.units = {
        // The picture is drawn to the window's size, so that its border shows
        // on every side.
        Unit(UnitKind::PictureBox, kBackground, 0, 0, 365, 174).Picture(Art("prompt-notice")),
        Unit(UnitKind::TransparentLabel, kTitle, 15, 7, 152, 24).Font(14, true).Colour(Qt::white),
        Unit(UnitKind::TransparentLabel, kMessage, 71, 69, 280, 67).Font(13).Align(Qt::AlignLeft | Qt::AlignVCenter),
        Unit(UnitKind::ImageButton, kCancelButton, 281, 138, 73, 25).Picture(Art("prompt-cancel")),
        Unit(UnitKind::ImageButton, kOkButton, 197, 138, 73, 25)
            .Picture(Art("prompt-ok"), Art("prompt-ok-hover"), Art("prompt-ok-pressed")),
        Unit(UnitKind::ImageButton, kCloseButton, 338, 13, 13, 13)
            .Picture(Art("prompt-close"), Art("prompt-close-hover")),
    };
    return spec;
}

void ShowPrompt(const std::string& title, const std::string& text, bool okOnly, int picture) {
    gPrompt.title = title;
    gPrompt.text = text;
    gPrompt.okOnly = okOnly;
    gPrompt.picture = picture;
    OpenPromptWindow();
}

void OpenPromptWindow() {
    if (sPrompt) {
        ApplyRequest(*sPrompt);
        sPrompt->show();
        sPrompt->raise();
        return;
    }
    auto* prompt = new runtime::UnitWindow(PromptWindowSpec());
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    sPrompt = prompt;
    using runtime::EventArgs;
    using runtime::UnitEvent;
    prompt->On(kPromptName, UnitEvent::Created, [prompt](const EventArgs&) { OnPromptWindowCreated(*prompt); });
    prompt->On(kPromptName, UnitEvent::FirstActivated, [prompt](const EventArgs&) { OnPromptFirstActivated(*prompt); });
    prompt->On(kOkButton, UnitEvent::Click, [](const EventArgs&) { OnPromptOk(); });
    prompt->On(kCancelButton, UnitEvent::Click, [](const EventArgs&) { OnPromptCancel(); });
    prompt->On(kCloseButton, UnitEvent::Click, [](const EventArgs&) { OnPromptCloseClicked(); });
    prompt->On(kTitle, UnitEvent::LeftDown, [prompt](const EventArgs&) { prompt->BeginWindowDrag(QCursor::pos()); });
    prompt->Load();
}

runtime::UnitWindow* CurrentPromptWindow() { return sPrompt.data(); }

void OnPromptWindowCreated(runtime::UnitWindow& prompt) {
    if (gPrompt.exitOnClose) HideMainWindow();
    desktop::AttachWindowShadow(&prompt);
    if (auto* message = prompt.Get<QLabel>(kMessage)) message->setWordWrap(true);
    ApplyRequest(prompt);
    prompt.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Over the middle of the main window while it shows, else of the screen.
    QRect frame(QPoint(), prompt.size());
    runtime::UnitWindow* main = runtime::FindWindow(player::kMainWindowName);
    if (main && main->isVisible())
        frame.moveCenter(main->geometry().center());
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        frame.moveCenter(screen->availableGeometry().center());
    prompt.move(frame.topLeft());
    QTimer::singleShot(kShowWithoutActivationMs, &prompt, [&prompt] { OnPromptFirstActivated(prompt); });
}

void OnPromptFirstActivated(runtime::UnitWindow& prompt) {
    // A prompt already closed (its deletion pending) stays closed.
    if (&prompt != sPrompt || prompt.property(kShownProperty).toBool()) return;
    prompt.setProperty(kShownProperty, true);
    // The animation lets events run between its frames: it starts from the
    // event loop rather than inside the activation being delivered.
    QTimer::singleShot(0, &prompt, [&prompt] {
        if (&prompt == sPrompt) desktop::ShowWindowAnimated(&prompt, desktop::RandomShowEffect(), kShowDelayMs);
    });
}

void OnPromptOk() { ClosePrompt(); }

void OnPromptCancel() { ClosePrompt(); }

void OnPromptCloseClicked() { ClosePrompt(); }
