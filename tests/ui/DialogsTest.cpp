// The exit and download dialogs and the theme window, driven through their
// handlers on a main window of the real layout, with the recording desktop.
#include "state/Globals.h"
#include "app/MainWindow.h"
#include "desktop/WindowEffects.h"
#include "desktop/WindowShadow.h"
#include "player/MainMenus.h"
#include "player/MainPages.h"
#include "player/Playlist.h"
#include "player/Settings.h"
#include "runtime/Colours.h"
#include "runtime/ListView.h"
#include "runtime/RecordingDesktopServices.h"
#include "runtime/Units.h"
#include "windows/DownloadDialog.h"
#include "windows/ExitDialog.h"
#include "windows/PromptWindow.h"
#include "windows/ThemeWindow.h"
#include "windows/TrayPanel.h"

#include <QApplication>
#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>
#include <QPointer>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "QtPrinting.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it is wrapped in this global function and
// called from the fixture.
static void InitArtwork() { Q_INIT_RESOURCE(assets); }

namespace {

namespace fs = std::filesystem;
using runtime::EventArgs;
using runtime::UnitEvent;

// Returns the whole file as raw bytes; if the file cannot be opened, the result is empty.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates or truncates the file, in binary mode so the bytes are written unchanged.
void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class DialogsTest : public ::testing::Test {
protected:
    // Runs once per suite; the GlobalsBuilt guard stops a second construction when another suite
    // in the same binary has already built the globals.
    static void SetUpTestSuite() {
        InitArtwork();
        if (!GlobalsBuilt()) ConstructAllGlobals();
    }

    // Each test gets a fresh temporary ZARVO_HOME, so settings files and the default download
    // folder are created there.
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        qputenv("ZARVO_HOME", home_.path().toUtf8());
        ResetAllState();
        // These colours match no preset, which lets the theme tests tell a window that shows the
        // colours in use apart from one that overwrote them.
        gTheme.highlightColour = 0x123456;
        gTheme.barColour = 0x00FF00;
        gDownload.remind = true;
        main_ = std::make_unique<MainWindow>();
        // The download dialog takes its song from this window's play list.
        player::SetPlaylistWindow(main_.get());
        main_->show();
    }

    // A dialog already closed reports nullptr, and deleting nullptr does nothing, so no check is
    // needed; the dialogs go before the main window they were opened from.
    void TearDown() override {
        delete CurrentExitDialog();
        delete CurrentTrayPanel();
        delete CurrentDownloadDialog();
        delete CurrentThemeWindow();
        delete CurrentPromptWindow();
        main_.reset();
        qunsetenv("ZARVO_HOME");
    }

    std::string Home() const { return home_.path().toStdString(); }

    runtime::ListView* Playlist() { return main_->List(QStringLiteral("播放列表框")); }

    // Columns in the order the play list uses: file path, a track number, the display name, the
    // duration, and an empty last field.
    void AddSong(const std::string& path, const QString& name) {
        Playlist()->AddRow({QString::fromStdString(path), QStringLiteral("  1"), name, QStringLiteral("03:00"), {}});
    }

    // Gives an invalid QColor when the unit is missing, so the comparison fails instead of
    // dereferencing null.
    QColor LabelColour(const char* unit) {
        auto* label = main_->Get<QLabel>(QString::fromUtf8(unit));
        return label ? label->palette().color(QPalette::WindowText) : QColor();
    }

    QColor Background(const char* unit) {
        auto* box = main_->Get<runtime::PictureBox>(QString::fromUtf8(unit));
        return box ? box->Background() : QColor();
    }

    QTemporaryDir home_;
    // Installs the recording desktop for the whole test; it is destroyed after main_, in reverse
    // declaration order.
    runtime::ScopedFakeDesktop desktop_;
    std::unique_ptr<MainWindow> main_;
};

// ---- exit dialog ----

class ExitDialogTest : public DialogsTest {
protected:
    // Records whether the main window gets AboutToDestroy, then opens the exit dialog without a
    // modal loop so the test can drive it step by step.
    void SetUp() override {
        DialogsTest::SetUp();
        main_->On(QStringLiteral("MainWindow"), UnitEvent::AboutToDestroy,
                  [this](const EventArgs&) { destroyed_ = true; });
        CreateExitDialog()->Load();
    }

    bool Checked(const char* unit) {
        return CurrentExitDialog()->Get<QRadioButton>(QString::fromUtf8(unit))->isChecked();
    }

    bool destroyed_ = false;
};

// A left press on the close mark removes the dialog and applies no choice.
TEST_F(ExitDialogTest, CloseMarkLeavesTheMainWindowAsItWas) {
    ASSERT_TRUE(CurrentExitDialog()->Raise(QStringLiteral("透明标签1"), UnitEvent::LeftDown));
    EXPECT_EQ(CurrentExitDialog(), nullptr);
    EXPECT_TRUE(main_->isVisible());
    EXPECT_FALSE(main_->isMinimized());
    EXPECT_FALSE(destroyed_);
}

// The first radio button is the default, and OK with it keeps the program running.
TEST_F(ExitDialogTest, DefaultChoiceKeepsTheProgramRunningWithoutATrayByMinimising) {
    EXPECT_TRUE(Checked("单选框1"));
    OnExitDialogOk();
    EXPECT_EQ(CurrentExitDialog(), nullptr);
    EXPECT_FALSE(destroyed_);
    // The offscreen desktop has no tray: hidden, the window could never come back.
    EXPECT_TRUE(main_->isVisible());
    EXPECT_TRUE(main_->windowState() & Qt::WindowMinimized);
}

// The tray probe is static and is switched by the local flag, so the same window sees a tray
// appear and vanish; trayShownChanged arrives asynchronously, hence the waits.
TEST_F(ExitDialogTest, KeepRunningHidesToATrayThatCameLateAndComesBackWhenItGoes) {
    bool tray = false;
    runtime::UnitWindow::SetTrayProbe([&tray] { return tray; });
    QPixmap art(16, 16);
    art.fill(Qt::red);
    std::vector<bool> changes;
    QObject::connect(main_.get(), &runtime::UnitWindow::trayShownChanged,
                     [&](bool shown) { changes.push_back(shown); });
    // At this point the probe reports no tray, so showing the icon fails; only the later change
    // makes TrayShown true.
    EXPECT_FALSE(main_->ShowTrayIcon(QIcon(art), QStringLiteral("Zarvo音乐 7")));
    tray = true;  // the panel starts after the program
    ASSERT_TRUE(uitest::WaitFor([&] { return !changes.empty(); }, 3000));
    EXPECT_TRUE(main_->TrayShown());
    OnExitDialogOk();
    EXPECT_TRUE(main_->isHidden()) << "hidden to the tray";
    EXPECT_FALSE(main_->windowState() & Qt::WindowMinimized);

    tray = false;  // the panel ends: the window cannot stay out of reach
    // Once the tray vanishes, a window hidden to it has to reappear by itself; the 6 s limit
    // covers the probe's polling.
    EXPECT_TRUE(uitest::WaitFor([&] { return main_->isVisible(); }, 6000));
    // Asked again without a tray, the answer minimises.
    CreateExitDialog()->Load();
    OnExitDialogOk();
    EXPECT_TRUE(main_->isVisible());
    EXPECT_TRUE(main_->windowState() & Qt::WindowMinimized);
    // Clears the static probe so later tests see the default tray detection again.
    runtime::UnitWindow::SetTrayProbe({});
}

// Pressing the label selects the quit choice and releasing it keeps that choice; clicking the
// graphic button then confirms it as OK.
TEST_F(ExitDialogTest, QuitTextSelectsQuitAndOkClosesTheMainWindow) {
    ASSERT_TRUE(CurrentExitDialog()->Raise(QStringLiteral("标签1"), UnitEvent::LeftDown));
    EXPECT_TRUE(Checked("单选框2"));
    EXPECT_FALSE(Checked("单选框1"));
    ASSERT_TRUE(CurrentExitDialog()->Raise(QStringLiteral("标签1"), UnitEvent::LeftUp));
    EXPECT_TRUE(Checked("单选框2"));
    ASSERT_TRUE(CurrentExitDialog()->Raise(QStringLiteral("图形按钮1"), UnitEvent::Click));
    EXPECT_TRUE(destroyed_);
    EXPECT_FALSE(main_->isVisible());
    EXPECT_EQ(CurrentExitDialog(), nullptr);
}

// Both callers ask modally; the answer comes from a timer that presses the
// dialog's units once its modal loop runs. A watchdog closes a dialog that is
// never answered, so that no test can hang.
struct ExitAnswer {
    // Input: whether to answer "quit". The other fields record what the poller saw when it
    // answered.
    bool quit;
    bool asked = false;
    bool modal = false;
    bool blinds = false;
    bool shadowed = false;
};

// Polls every 5 ms until the dialog is visible and its show animation has ended, records what it
// sees, presses the units, and then deletes itself, so it answers exactly once.
void AnswerExitDialogWhenAsked(ExitAnswer& answer) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &answer] {
        runtime::UnitWindow* dialog = CurrentExitDialog();
        if (dialog == nullptr || !dialog->isVisible() || desktop::IsAnimating(dialog)) return;
        answer.asked = true;
        // True only while the dialog's own modal loop is running, which proves the caller asked
        // modally.
        answer.modal = QApplication::activeModalWidget() == dialog;
        // The exit dialog must open with the blinds effect at 3 ms a step.
        answer.blinds = gWindows.lastShowEffect.target.window == dialog &&
                        gWindows.lastShowEffect.effect == desktop::kBlindsEffect &&
                        gWindows.lastShowEffect.delayMs == 3;
        answer.shadowed = desktop::ShadowOf(dialog) != nullptr;
        if (answer.quit) dialog->Raise(QStringLiteral("标签1"), UnitEvent::LeftDown);
        dialog->Raise(QStringLiteral("图形按钮1"), UnitEvent::Click);
        poll->deleteLater();
    });
    poll->start(5);
    // The watchdog uses poll as its context, so Qt drops it once poll is deleted after a normal
    // answer; it only fires for a dialog still open after 5 s.
    QTimer::singleShot(5000, poll, [poll] {
        if (runtime::UnitWindow* dialog = CurrentExitDialog()) dialog->close();
        poll->deleteLater();
    });
}

// Covers both callers crossed with both answers; each pass builds a new main window, because a
// "quit" pass destroys the one before it.
TEST_F(DialogsTest, CloseButtonAndTrayPanelExitAskModallyAndFollowTheAnswer) {
    for (const bool fromTray : {false, true})
        for (const bool quit : {false, true}) {
            SCOPED_TRACE(std::string(fromTray ? "tray panel" : "close button") + (quit ? ", quit" : ", keep running"));
            main_ = std::make_unique<MainWindow>();
            main_->show();
            bool destroyed = false;
            main_->On(QStringLiteral("MainWindow"), UnitEvent::AboutToDestroy,
                      [&destroyed](const EventArgs&) { destroyed = true; });
            ExitAnswer answer{quit};
            // The modal call only returns after the poller has answered, so `answer` is complete
            // by the checks below.
            AnswerExitDialogWhenAsked(answer);
            if (fromTray) {
                ASSERT_NE(OpenTrayPanel(), nullptr);
                OnTrayPanelExit();
                // Delivers pending events, so the tray panel is gone by the time it is checked.
                QApplication::processEvents();
                EXPECT_EQ(CurrentTrayPanel(), nullptr);
            } else {
                player::OnCloseButtonClick();
            }
            ASSERT_TRUE(answer.asked);
            EXPECT_TRUE(answer.modal);
            EXPECT_TRUE(answer.blinds);
            EXPECT_TRUE(answer.shadowed);
            EXPECT_EQ(CurrentExitDialog(), nullptr);
            EXPECT_EQ(destroyed, quit);
            if (quit) {
                EXPECT_FALSE(main_->isVisible());
            } else {
                // The offscreen desktop has no tray: minimised, not hidden.
                EXPECT_TRUE(main_->isVisible());
                EXPECT_TRUE(main_->windowState() & Qt::WindowMinimized);
            }
        }
}

// ---- every dialog's texts fit their units ----

// The texts a unit cannot show in full: wider than the unit, or (wrapped,
// or broken into lines) taller than it.
QStringList ClippedTexts(const QWidget& window) {
    // Collects "objectName: text" for each clipped unit; an empty list means every text fits.
    QStringList clipped;
    // Width of the longest line, because each line of a multi-line text is drawn separately.
    const auto widest = [](const QFontMetrics& metrics, const QString& text) {
        int width = 0;
        for (const QString& line : text.split('\n')) width = std::max(width, metrics.horizontalAdvance(line));
        return width;
    };
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        // Hidden labels, empty labels and labels showing a picture have no text to measure.
        if (!label->isVisibleTo(&window) || label->text().isEmpty() || !label->pixmap().isNull()) continue;
        const QRect box = label->contentsRect();
        const QFontMetrics metrics = label->fontMetrics();
        // A wrapped label fits when its height for its current width is within its height; any
        // other label needs its widest line and its tight text height inside the contents
        // rectangle.
        const bool fits = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                            : widest(metrics, label->text()) <= box.width() &&
                                                  metrics.tightBoundingRect(label->text()).height() <= box.height();
        if (!fits) clipped << label->objectName() + ": " + label->text();
    }
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&window) || button->text().isEmpty()) continue;
        const QFontMetrics metrics = button->fontMetrics();
        // Push buttons keep 4 px for their frame and need one line spacing per line; a button of
        // width 80 fits lines up to 76 px. Other buttons, such as radio buttons, compare their
        // size hint with 2 px of slack.
        const bool fits = qobject_cast<const QPushButton*>(button)
                              ? widest(metrics, button->text()) <= button->width() - 4 &&
                                    int(button->text().count('\n') + 1) * metrics.lineSpacing() <= button->height()
                              : button->sizeHint().width() <= button->width() + 2;
        if (!fits) clipped << button->objectName() + ": " + button->text();
    }
    return clipped;
}

TEST_F(DialogsTest, NoTextIsClipped) {
    // A selected song gives the download dialog something to open on.
    AddSong(Home() + "/a.mp3", QStringLiteral("歌手 - 歌名"));
    Playlist()->SetCurrentRow(0);
    ShowPrompt("Zarvo提示您：", "播放列表工作人员正在火速工作中，请稍后重试！", false);
    for (runtime::UnitWindow* window :
         {OpenThemeWindow(), OpenDownloadDialog(), CreateExitDialog(), CurrentPromptWindow()}) {
        ASSERT_NE(window, nullptr);
        window->show();
        // Polishing applies the style and fonts to every unit before measuring, so the metrics
        // match what is drawn.
        window->ensurePolished();
        for (QWidget* child : window->findChildren<QWidget*>()) child->ensurePolished();
        EXPECT_EQ(ClippedTexts(*window), QStringList()) << window->objectName().toStdString();
    }
}

// ---- prompt ----

TEST_F(DialogsTest, PromptOpensAnimatedWithAShadowAndEachButtonClosesItWithTheReverse) {
    // Each button is tried on a new prompt.
    for (const char* button : {"确定", "取消", "图形按钮8"}) {
        SCOPED_TRACE(button);
        ShowPrompt("Zarvo提示您：", "列表载入失败！", false);
        // A QPointer turns null when the window is deleted, so the checks below can tell a
        // deferred deletion from an immediate one.
        const QPointer<runtime::UnitWindow> prompt = CurrentPromptWindow();
        ASSERT_NE(prompt, nullptr);
        EXPECT_NE(desktop::ShadowOf(prompt), nullptr);
        // It comes into view at its first activation.
        uitest::WaitFor(
            [&] { return gWindows.lastShowEffect.target.window == prompt && !desktop::IsAnimating(prompt); }, 3000);
        ASSERT_EQ(gWindows.lastShowEffect.target.window, prompt);
        // The show effect is one of the patterns numbered 1 to 12, run at 5 ms a step for 33
        // steps.
        EXPECT_GE(gWindows.lastShowEffect.effect, 1);
        EXPECT_LE(gWindows.lastShowEffect.effect, 12);
        EXPECT_EQ(gWindows.lastShowEffect.delayMs, 5);
        EXPECT_EQ(gWindows.lastShowEffect.steps, 33);
        EXPECT_TRUE(prompt->mask().isEmpty());  // shown whole

        ASSERT_TRUE(prompt->Raise(QString::fromUtf8(button), UnitEvent::Click));
        EXPECT_EQ(CurrentPromptWindow(), nullptr);
        ASSERT_NE(prompt, nullptr);  // deleted later
        EXPECT_FALSE(prompt->isVisible());
        // The closing animation leaves a mask on the window, so an empty mask means it closed
        // without the reverse effect.
        EXPECT_FALSE(prompt->mask().isEmpty()) << "closed without the reverse animation";
        // Runs the deferred deletion now, so the next pass starts without this prompt.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// ---- download dialog ----

class DownloadDialogTest : public DialogsTest {
protected:
    // Only the first song's file is written here; the second row's name holds '/' and "..", to
    // test how a file name is formed from it.
    void SetUp() override {
        DialogsTest::SetUp();
        source_ = Home() + "/cache-song.mp3";
        WriteFile(source_, "ID3 song bytes");
        AddSong(source_, QStringLiteral("周杰伦 - 晴天"));
        AddSong(Home() + "/other.mp3", QStringLiteral("AC/DC - ../Thunder"));
        Playlist()->SetCurrentRow(0);
    }

    std::string BoxText() { return CurrentDownloadDialog()->Caption(QStringLiteral("编辑框1")).toStdString(); }

    std::string source_;
};

// Opening creates the default download folder and shows its path with a trailing slash.
TEST_F(DownloadDialogTest, OpensOnTheSelectedSongWithTheDefaultFolderCreated) {
    ASSERT_NE(OpenDownloadDialog(), nullptr);
    // Opened with a shadow and one of the twelve patterns, 1 ms a step.
    EXPECT_NE(desktop::ShadowOf(CurrentDownloadDialog()), nullptr);
    EXPECT_EQ(gWindows.lastShowEffect.target.window, CurrentDownloadDialog());
    EXPECT_GE(gWindows.lastShowEffect.effect, 1);
    EXPECT_LE(gWindows.lastShowEffect.effect, 12);
    EXPECT_EQ(gWindows.lastShowEffect.delayMs, 1);
    EXPECT_EQ(CurrentDownloadDialog()->Caption(QStringLiteral("下载音乐名称")), QStringLiteral(" — 周杰伦 - 晴天"));
    EXPECT_EQ(gDownload.sourcePath, source_);
    const std::string folder = Home() + "/ZarvoMusicDownload/";
    EXPECT_EQ(BoxText(), folder);
    EXPECT_TRUE(fs::is_directory(folder));
    OnDownloadDialogClose();
    EXPECT_EQ(CurrentDownloadDialog(), nullptr);

    // A configured location is shown as it stands.
    ASSERT_TRUE(player::WriteSetting(player::kDownloadLocation, Home() + "/Music/"));
    OpenDownloadDialog();
    EXPECT_EQ(BoxText(), Home() + "/Music/");
    EXPECT_EQ(gDownload.location, Home() + "/Music/");
}

// The second song's file is written here, since the fixture leaves it out.
TEST_F(DownloadDialogTest, CopiesTheSongSelectedAtOpeningUnderItsOwnName) {
    WriteFile(Home() + "/other.mp3", "other song bytes");
    Playlist()->SetCurrentRow(1);
    OpenDownloadDialog();
    // The selection moves while the dialog is open: the song copied is the
    // one it opened on, under its name, made safe to use as a file name.
    Playlist()->SetCurrentRow(0);
    const std::string target = Home() + "/target";
    desktop_.fake.folderToBrowse = target;
    OnDownloadDialogChangeFolder();
    // The chosen folder gets a trailing slash in both the edit box and gDownload.folder.
    EXPECT_EQ(BoxText(), target + "/");
    EXPECT_EQ(gDownload.folder, target + "/");

    OnDownloadNow();
    EXPECT_EQ(gPrompt.text, "AC/DC - ../Thunder  下载成功!!");
    EXPECT_EQ(gPrompt.title, "Zarvo提醒您：");
    EXPECT_EQ(CurrentDownloadDialog(), nullptr);
    std::vector<std::string> copied;
    for (const auto& entry : fs::directory_iterator(target)) copied.push_back(entry.path().filename().string());
    ASSERT_EQ(copied.size(), 1u);
    // The copy stays directly inside the target folder: the name keeps "Thunder" but has no '/'
    // from the song's name.
    EXPECT_EQ(copied[0].find('/'), std::string::npos);
    EXPECT_NE(copied[0].find("Thunder"), std::string::npos);
    EXPECT_EQ(ReadFile(target + "/" + copied[0]), "other song bytes");
}

// A file with other bytes already under the song's name is moved to the trash first, and that is
// the only desktop call logged.
TEST_F(DownloadDialogTest, ADifferentFileOfTheSameNameGoesToTheTrashFirst) {
    const std::string target = Home() + "/ZarvoMusicDownload/周杰伦 - 晴天.mp3";
    OpenDownloadDialog();
    WriteFile(target, "another song");
    OnDownloadNow();
    EXPECT_EQ(gPrompt.text, "周杰伦 - 晴天  下载成功!!");
    EXPECT_EQ(desktop_.fake.calls, QStringList{QStringLiteral("MoveToTrash|") + QString::fromStdString(target)});
    EXPECT_EQ(ReadFile(target), "ID3 song bytes");
}

// With the source file removed the copy fails, the failure is reported, and the dialog stays open
// for another try.
TEST_F(DownloadDialogTest, FailedCopyIsReportedAndTheDialogStays) {
    fs::remove(source_);
    OpenDownloadDialog();
    OnDownloadNow();
    EXPECT_EQ(gPrompt.text, "周杰伦 - 晴天  下载失败!!");
    EXPECT_NE(CurrentDownloadDialog(), nullptr);
}

// An empty answer from the folder browser means cancelled: the box keeps its text and no folder is
// stored.
TEST_F(DownloadDialogTest, FolderBrowserCancelKeepsTheFolderAndRootGetsNoSecondSlash) {
    OpenDownloadDialog();
    const std::string before = BoxText();
    OnDownloadDialogChangeFolder();  // the fake answers "": cancelled
    EXPECT_EQ(BoxText(), before);
    EXPECT_TRUE(gDownload.folder.empty());
    ASSERT_EQ(desktop_.fake.calls.size(), 1);
    EXPECT_EQ(desktop_.fake.calls[0], QStringLiteral("BrowseFolder|选择下载文件夹"));

    // The root folder already ends in '/', so no second slash is added.
    desktop_.fake.folderToBrowse = "/";
    OnDownloadDialogChangeFolder();
    EXPECT_EQ(BoxText(), "/");
    EXPECT_EQ(gDownload.folder, "/");
}

// The reminder flag is stored as "F" while prompts are off and "T" when they are back on.
TEST_F(DownloadDialogTest, NoPromptBoxWritesTheReminderFlag) {
    OpenDownloadDialog();
    OnDownloadDialogNoPrompt(true);
    EXPECT_FALSE(gDownload.remind);
    EXPECT_EQ(player::ReadSetting(player::kOtherLocationReminder), "F");
    OnDownloadDialogNoPrompt(false);
    EXPECT_TRUE(gDownload.remind);
    EXPECT_EQ(player::ReadSetting(player::kOtherLocationReminder), "T");
}

// Following the settings link switches the main window's page stack to the settings page and
// closes the dialog.
TEST_F(DownloadDialogTest, SettingsLinkShowsTheSettingsPageAndCloses) {
    OpenDownloadDialog();
    ASSERT_TRUE(CurrentDownloadDialog()->Raise(QStringLiteral("下载设置"), UnitEvent::LeftDown));
    EXPECT_EQ(main_->Get<QStackedWidget>(QStringLiteral("选择夹1"))->currentIndex(), player::kPageSettings);
    EXPECT_EQ(CurrentDownloadDialog(), nullptr);
}

// ---- theme window ----

class ThemeWindowTest : public DialogsTest {
protected:
    void SetUp() override {
        DialogsTest::SetUp();
        ASSERT_NE(OpenThemeWindow(), nullptr);
    }

    std::string Setting(player::SettingKey key) { return player::ReadSetting(key); }

    // Sets the combo box's index, then raises its Changed event with the same index in the event
    // arguments; Raise must report that a handler ran.
    void Choose(const char* list, int index) {
        auto* combo = CurrentThemeWindow()->Get<QComboBox>(QString::fromUtf8(list));
        combo->setCurrentIndex(index);
        ASSERT_TRUE(
            CurrentThemeWindow()->Raise(QString::fromUtf8(list), UnitEvent::Changed, EventArgs{0, 0, 0, index, {}}));
    }
};

// Opening adds no shadow-free window, writes no settings file, and shows the colour already in use
// in the swatch.
TEST_F(ThemeWindowTest, OpeningChangesNothing) {
    EXPECT_NE(desktop::ShadowOf(CurrentThemeWindow()), nullptr);
    EXPECT_FALSE(fs::exists(player::SettingsFilePath()));
    EXPECT_EQ(gTheme.highlightColour, 0x123456);
    EXPECT_EQ(ThemeSwatchColour("标签2"), 0x123456);
}

TEST_F(ThemeWindowTest, ListsShowTheColoursInUse) {
    const struct {
        int label, highlight, bar;
        const char* theme;  // the item shown, "" for none
        const char* barItem;
    } cases[] = {
        {0, 0xFF8800, 0xC080FF, "默认（知乎蓝）", "哔哩粉（默认）"},  // the bar's default colour
        {0x808080, 0, 0, "高端黑", "高端黑"},
        {0, 0x123456, 0x00FF00, "", ""},  // colours of the user's own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.theme);
        delete CurrentThemeWindow();
        gTheme.labelColour = c.label;
        gTheme.highlightColour = c.highlight;
        gTheme.barColour = c.bar;
        ASSERT_NE(OpenThemeWindow(), nullptr);
        EXPECT_EQ(CurrentThemeWindow()->Get<QComboBox>(QStringLiteral("组合框1"))->currentText().toStdString(),
                  c.theme);
        EXPECT_EQ(CurrentThemeWindow()->Get<QComboBox>(QStringLiteral("组合框2"))->currentText().toStdString(),
                  c.barItem);
    }
    EXPECT_FALSE(fs::exists(player::SettingsFilePath())) << "opening writes nothing";
}

// Settings store colours as decimal integers: preset 0 saves 0xFF8800 as 16746496, and preset 6
// saves 0x00E080 as 57472.
TEST_F(ThemeWindowTest, PresetsApplyAndSaveTheirColours) {
    struct Case {
        int index;
        const char* defaultColor;
        const char* igniteColors;
    };
    const Case cases[] = {{0, "0", "16746496"}, {2, "0", "12615935"}, {3, "8421504", "0"}, {6, "0", "57472"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        Choose("组合框1", c.index);
        EXPECT_EQ(Setting(player::kThemeDefaultColor), c.defaultColor);
        EXPECT_EQ(Setting(player::kThemeIgniteColors), c.igniteColors);
        EXPECT_EQ(ThemeSwatchColour("标签2"), gTheme.highlightColour);
        // The page highlight and the theme swatch follow the preset's highlight colour.
        EXPECT_EQ(Background("图片框10"), runtime::FromColorRef(gTheme.highlightColour));
        // The current page (0) is highlighted, the other labels take the label colour.
        EXPECT_EQ(LabelColour("我的"), runtime::FromColorRef(gTheme.highlightColour));
        EXPECT_EQ(LabelColour("设置"), runtime::FromColorRef(gTheme.labelColour));
    }
}

// Choosing white labels changes only the label colour; the highlight saved by preset 1, 255,
// stays.
TEST_F(ThemeWindowTest, WhiteLabelsKeepTheHighlight) {
    Choose("组合框1", 1);
    OnThemeWhite();
    EXPECT_EQ(gTheme.labelColour, 0xFFFFFF);
    EXPECT_EQ(Setting(player::kThemeDefaultColor), "16777215");
    EXPECT_EQ(Setting(player::kThemeIgniteColors), "255");
}

// Bar preset 3 is black: the bar colour, its saved value, the progress bar background and the
// swatch are all 0.
TEST_F(ThemeWindowTest, BarPresetAndCustomBarColour) {
    Choose("组合框2", 3);
    EXPECT_EQ(gTheme.barColour, 0);
    EXPECT_EQ(Setting(player::kThemeBarColor), "0");
    EXPECT_EQ(Background("进度白条"), QColor(0, 0, 0));
    EXPECT_EQ(ThemeSwatchColour("标签3"), 0);

    OnShowBarColourPanel();
    EXPECT_TRUE(CurrentThemeWindow()->Widget(QStringLiteral("分组框2"))->isVisible());
    desktop_.fake.colourToChoose = QColor(10, 20, 30);
    ASSERT_TRUE(CurrentThemeWindow()->Raise(QStringLiteral("颜色选择器3"), UnitEvent::LeftDown));
    ASSERT_TRUE(CurrentThemeWindow()->Raise(QStringLiteral("按钮6"), UnitEvent::Click));
    // QColor(10, 20, 30) packs to 10 + 20×256 + 30×65536 = 1971210, red in the low byte.
    EXPECT_EQ(gTheme.barColour, 10 + 20 * 256 + 30 * 65536);
    EXPECT_EQ(Setting(player::kThemeBarColor), std::to_string(gTheme.barColour));
    EXPECT_EQ(Background("进度白条"), QColor(10, 20, 30));
    EXPECT_EQ(ThemeSwatchColour("标签3"), gTheme.barColour);
    EXPECT_FALSE(CurrentThemeWindow()->Widget(QStringLiteral("分组框2"))->isVisible());
}

// The first picker takes the fake's colour as the label colour; applying saves both colours and
// hides the panel.
TEST_F(ThemeWindowTest, CustomThemeColoursFromTheColourDialog) {
    OnShowColourPanel();
    desktop_.fake.colourToChoose = QColor(1, 2, 3);
    OnPickColour("颜色选择器1");
    OnPickColour("颜色选择器2");  // cancelled: keeps the highlight it showed
    OnCustomThemeColours();
    EXPECT_EQ(gTheme.labelColour, 1 + 2 * 256 + 3 * 65536);
    EXPECT_EQ(gTheme.highlightColour, 0x123456);
    EXPECT_EQ(Setting(player::kThemeDefaultColor), std::to_string(gTheme.labelColour));
    EXPECT_EQ(Setting(player::kThemeIgniteColors), std::to_string(0x123456));
    EXPECT_FALSE(CurrentThemeWindow()->Widget(QStringLiteral("分组框1"))->isVisible());
}

TEST_F(ThemeWindowTest, BackgroundPictureIsCheckedShownSavedAndReset) {
    const std::string bad = Home() + "/not-a-picture.png";
    WriteFile(bad, "plain text");
    desktop_.fake.filesToOpen = {bad};
    OnChooseBackgroundPicture();
    // The first logged call is the file chooser and the second is the error box; the unreadable
    // file is neither saved nor shown.
    ASSERT_EQ(desktop_.fake.calls.size(), 2);
    EXPECT_EQ(desktop_.fake.calls[1], QStringLiteral("MessageBox|不支持的图片格式!|提示：|Ok|Error"));
    EXPECT_EQ(Setting(player::kThemePicture), "");
    EXPECT_TRUE(main_->Get<runtime::PictureBox>(QStringLiteral("图片框9"))->Picture().isNull());

    const std::string good = Home() + "/背景.png";
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    ASSERT_TRUE(image.save(QString::fromStdString(good)));
    desktop_.fake.filesToOpen = {good};
    OnChooseBackgroundPicture();
    // The picture's path is saved as given and shown on the main window and in the preview.
    EXPECT_EQ(Setting(player::kThemePicture), good);
    EXPECT_FALSE(main_->Get<runtime::PictureBox>(QStringLiteral("图片框9"))->Picture().isNull());
    auto* preview = CurrentThemeWindow()->Get<runtime::PictureBox>(QStringLiteral("图片框1"));
    EXPECT_FALSE(preview->Picture().isNull());

    // Clearing empties the saved path and the main window's picture.
    OnClearBackgroundPicture();
    EXPECT_EQ(Setting(player::kThemePicture), "");
    EXPECT_TRUE(main_->Get<runtime::PictureBox>(QStringLiteral("图片框9"))->Picture().isNull());
    EXPECT_FALSE(preview->Picture().isNull());  // the preview keeps it until reopened

    // Reopened, the preview shows the saved picture only.
    OnThemeClose();
    EXPECT_EQ(CurrentThemeWindow(), nullptr);
    OpenThemeWindow();
    EXPECT_TRUE(CurrentThemeWindow()->Get<runtime::PictureBox>(QStringLiteral("图片框1"))->Picture().isNull());
}

}  // namespace
