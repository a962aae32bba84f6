// The unit table of the main window: 899 x 574, frameless, a title strip
// with the six page labels, the page area (the tab control 选择夹1) and the
// playing controls along the bottom.
#include "app/MainWindow.h"
#include "player/MainUnitNames.h"
#include "windows/DialogLook.h"

using runtime::ListColumn;
using runtime::MenuSpec;
using runtime::Unit;
using runtime::UnitKind;
using runtime::UnitSpec;
using runtime::WindowSpec;

namespace {

// Short names for the unit kinds keep each table below to one unit per call; Clear is the
// transparent label, used for nearly all captions, links and hit areas here.
constexpr auto Label = UnitKind::Label;
constexpr auto Clear = UnitKind::TransparentLabel;
constexpr auto Button = UnitKind::Button;
constexpr auto ImageButton = UnitKind::ImageButton;
constexpr auto Picture = UnitKind::PictureBox;
constexpr auto Board = UnitKind::DrawingBoard;
constexpr auto Edit = UnitKind::EditBox;
constexpr auto Combo = UnitKind::ComboBox;
constexpr auto Check = UnitKind::CheckBox;
constexpr auto Track = UnitKind::TrackBar;
constexpr auto Tabs = UnitKind::TabControl;
constexpr auto List = UnitKind::ListView;
constexpr auto Timer = UnitKind::Timer;
constexpr auto Html = UnitKind::HtmlView;
constexpr auto Drop = UnitKind::DropTarget;

using player::kPages;
// Tab indices of kPages. They must stay in the order of the captions given to kPages in
// MainWindowSpec (我的, 歌词, 设置, 曲库, 电台, MV); if one order changes without the other, OnPage puts
// units on the wrong tab.
enum Page { kMine = 0, kLyrics = 1, kSettings = 2, kLibrary = 3, kRadio = 4, kMv = 5 };

// Maps an art name to its SVG in the :/zarvo/ resource folder, e.g. "close" gives
// ":/zarvo/close.svg".
QString Art(const char* name) { return QStringLiteral(":/zarvo/") + QLatin1String(name) + QStringLiteral(".svg"); }

UnitSpec ArtButton(const QString& name, int x, int y, int w, int h, const char* art, const QString& tip = {}) {
    return Unit(ImageButton, name, x, y, w, h, tip).Picture(Art(art), Art((std::string(art) + "-hover").c_str()));
}

// Page labels differ only in x and caption: each sits at y 15 in a 64 x 40 box, so it ends at y
// 55, above the underline at y 63.
UnitSpec PageLabel(const QString& name, int x, const QString& caption) {
    return Unit(Clear, name, x, 15, 64, 40, caption).Font(18).Align(Qt::AlignCenter).Class("pageLabel").Hand();
}

// Places a unit on one tab of kPages; units not passed through here (title strip, controls bar,
// timers) belong to the window itself.
UnitSpec OnPage(UnitSpec unit, int page) { return unit.In(kPages, page); }

// The title bar label covers the whole 899 x 62 strip and is the drag handle bound in
// BindWindowFrameHandlers. Page labels step about 90 px from x 23, and the 102-px underline starts
// under the first one. The search button at x 742 to 766 lies inside the right end of the search
// box (588 to 768).
std::vector<UnitSpec> TitleStrip() {
    return {
        // The background picture of the theme lies under everything.
        Unit(Picture, player::kBackgroundPicture, 0, 0, 899, 574),
        Unit(Clear, player::kTitleBarLabel, 0, 0, 899, 62),
        PageLabel(player::kMinePageLabel, 23, QStringLiteral("我的")),
        PageLabel(player::kLibraryPageLabel, 114, QStringLiteral("曲库")),
        PageLabel(player::kLyricsPageLabel, 208, QStringLiteral("歌词")),
        PageLabel(player::kMvPageLabel, 298, QStringLiteral("MV")),
        PageLabel(player::kRadioPageLabel, 388, QStringLiteral("电台")),
        PageLabel(player::kSettingsPageLabel, 478, QStringLiteral("设置")),
        Unit(Picture, player::kPageUnderline, 0, 63, 102, 3).Back(QColor(0xff5fa8)),
        Unit(Edit, player::kSearchBox, 588, 20, 180, 28, QStringLiteral("   搜索")).Class("search"),
        ArtButton(player::kSearchButton, 742, 22, 24, 24, "search", QStringLiteral("搜索")),
        Unit(Clear, player::kBusySpinner, 772, 20, 24, 28).Align(Qt::AlignCenter).Font(16).Colour(QColor(0xff5fa8)),
        Unit(Clear, player::kSkinLabel, 800, 20, 34, 28, QStringLiteral("换肤"))
            .Align(Qt::AlignCenter)
            .Class("link")
            .Hand(),
        ArtButton(player::kMinimiseButton, 840, 22, 24, 24, "minimise", QStringLiteral("最小化")),
        ArtButton(player::kCloseButton, 868, 22, 24, 24, "close", QStringLiteral("关闭")),
    };
}

// The playlist fills the page right of the 226-px sidebar: x 236 plus 656 ends at 892, and its 404
// rows end at y 410, inside the 413-px page. Columns of width 0 are hidden, so only #, 歌曲 and 时长
// show; the indices matter, since code reads the path at column 0 and the converted flag at column
// 4 (the bench waits for "真" there).
std::vector<UnitSpec> MinePage() {
    // The spectrum board's window position in the existing comment follows from the kPages origin:
    // x -1 + 0 = -1, y 67 + 320 = 387.
    return {
        OnPage(Unit(Picture, QStringLiteral("侧栏"), 0, 0, 226, 413).Back(QColor(0xfaf6fa)), kMine),
        OnPage(
            Unit(Clear, QStringLiteral("正在播放标题"), 18, 18, 190, 18, QStringLiteral("正在播放")).Class("caption"),
            kMine),
        OnPage(Unit(Clear, player::kSideSongLabel, 18, 42, 196, 28, QStringLiteral("Zarvo音乐")).Font(18, true), kMine),
        OnPage(Unit(Clear, player::kSideSingerLabel, 18, 72, 196, 22, QStringLiteral("聆听每一首喜欢的歌"))
                   .Class("caption"),
               kMine),
        OnPage(Unit(Clear, player::kEffectsLabel, 18, 116, 120, 24, QStringLiteral("均衡器与音效  ›"))
                   .Class("link")
                   .Hand(),
               kMine),
        OnPage(Unit(Clear, player::kAddMusicLabel, 18, 146, 120, 24, QStringLiteral("＋ 添加本地音乐"))
                   .Class("link")
                   .Hand(),
               kMine),
        OnPage(Unit(Clear, QStringLiteral("频谱标题"), 18, 296, 190, 18, QStringLiteral("频谱")).Class("caption"),
               kMine),
        // At x -1, y 387 of the window.
        OnPage(Unit(Board, player::kSpectrumBoard, 0, 320, 224, 34), kMine),
        OnPage(Unit(List, player::kPlaylist, 236, 6, 656, 404)
                   .Columns({{QStringLiteral("路径"), 0},
                             {QStringLiteral("#"), 46, true},
                             {QStringLiteral("歌曲"), 500},
                             {QStringLiteral("时长"), 90},
                             {QStringLiteral("已转换"), 0}})
                   .Hint(QStringLiteral("播放列表还是空的\n把音乐文件拖到这里就能播放")),
               kMine),
    };
}

// The 220-px cover spans y 60 to 280, the centred title sits below it at y 300, and the lyric text
// takes the right side from x 360 to 860.
std::vector<UnitSpec> LyricsPage() {
    return {
        OnPage(Unit(Picture, player::kLargeCover, 70, 60, 220, 220, {}).Picture(Art("cover-default")), kLyrics),
        OnPage(Unit(Clear, player::kLyricsPageTitle, 40, 300, 280, 30, QStringLiteral("Zarvo音乐"))
                   .Font(18, true)
                   .Align(Qt::AlignCenter),
               kLyrics),
        OnPage(Unit(Clear, player::kLyricsText, 360, 40, 500, 330, QStringLiteral("暂无歌词"))
                   .Font(16)
                   .Align(Qt::AlignCenter)
                   .Class("caption"),
               kLyrics),
    };
}

// Every settings row has its caption at x 60, 120 x 26, with its control starting at x 190; rows
// are 40 px apart, from y 70 down to 310.
UnitSpec SettingsCaption(const QString& name, int y, const QString& text) {
    return OnPage(Unit(Clear, name, 60, y, 120, 26, text), kSettings);
}

// The three switches are 71 x 20 image buttons placed 3 px below their row's top, (26 - 20) / 2,
// to centre them on the 26-px caption; the download reminder alone starts with the switch-on
// picture.
std::vector<UnitSpec> SettingsPage() {
    const QString switchOff = Art("switch-off");
    return {
        OnPage(Unit(Clear, QStringLiteral("设置标题"), 60, 20, 300, 30, QStringLiteral("设置")).Font(20, true),
               kSettings),
        SettingsCaption(QStringLiteral("设置搜索"), 70, QStringLiteral("搜索引擎")),
        OnPage(
            Unit(Combo, player::kEngineCombo, 190, 70, 160, 26, QStringLiteral("QQ音乐\n网易云音乐\n酷狗音乐\nAI引擎")),
            kSettings),
        SettingsCaption(QStringLiteral("设置桌面歌词"), 110, QStringLiteral("桌面歌词")),
        OnPage(Unit(Check, player::kDesktopLyricsCheck, 190, 110, 200, 26, QStringLiteral("在桌面上显示歌词")),
               kSettings),
        SettingsCaption(QStringLiteral("设置歌词字体"), 150, QStringLiteral("歌词字体")),
        OnPage(Unit(Clear, player::kLyricFontLabel, 190, 150, 160, 26, QStringLiteral("微软雅黑")), kSettings),
        OnPage(Unit(Clear, player::kChangeFontLabel, 360, 150, 60, 26, QStringLiteral("更改")).Class("link").Hand(),
               kSettings),
        SettingsCaption(QStringLiteral("设置频谱"), 190, QStringLiteral("频谱显示")),
        OnPage(Unit(ImageButton, player::kSpectrumSwitch, 190, 193, 71, 20).Picture(switchOff), kSettings),
        SettingsCaption(QStringLiteral("设置页面效果"), 230, QStringLiteral("页面效果")),
        OnPage(Unit(ImageButton, player::kPageEffectsSwitch, 190, 233, 71, 20).Picture(switchOff), kSettings),
        SettingsCaption(QStringLiteral("设置下载提醒"), 270, QStringLiteral("下载时询问")),
        OnPage(Unit(ImageButton, player::kDownloadRemindSwitch, 190, 273, 71, 20).Picture(Art("switch-on")), kSettings),
        SettingsCaption(QStringLiteral("设置下载目录"), 310, QStringLiteral("下载目录")),
        OnPage(Unit(Edit, player::kDownloadFolderBox, 190, 310, 420, 28).ReadOnly(), kSettings),
        OnPage(Unit(Button, player::kChangeFolderButton, 620, 310, 80, 28, QStringLiteral("更改目录")), kSettings),
        OnPage(Unit(Clear, player::kUpdateLabel, 60, 364, 120, 26, QStringLiteral("检查更新")).Class("link").Hand(),
               kSettings),
    };
}

// Each result list uses In(engines, n) instead of OnPage, so it fills tab n of 选择夹2 at 0, 0 with
// the tab control's own 862 x 358 size. The list order must match the tab captions: NetEase 0, QQ
// 1, Kugou 2, AI 3.
std::vector<UnitSpec> LibraryPage() {
    // One page of 选择夹2 per engine; hidden columns carry ids and addresses.
    const QString& engines = player::kEngineTabs;
    // Zero-width columns stay hidden, so every list shows only its two 300-px name and singer
    // columns.
    const std::vector<ListColumn> netEase = {{QStringLiteral("序号"), 0},
                                             {QStringLiteral("歌名"), 300},
                                             {QStringLiteral("歌手"), 300},
                                             {QStringLiteral("id"), 0}};
    // The QQ list has no index column, so its name and singer columns are at 0 and 1, not at 1 and
    // 2 as in the other lists.
    const std::vector<ListColumn> qq = {{QStringLiteral("歌名"), 300},
                                        {QStringLiteral("歌手"), 300},
                                        {QStringLiteral("专辑"), 0},
                                        {QStringLiteral("下载链接"), 0}};
    // Columns of the Kugou list (tab 2), with hidden address and picture columns after the singer.
    const std::vector<ListColumn> proxy = {{QStringLiteral("序号"), 0},
                                           {QStringLiteral("歌名"), 300},
                                           {QStringLiteral("歌手"), 300},
                                           {QStringLiteral("地址"), 0},
                                           {QStringLiteral("pic"), 0}};
    // Columns of the AI list (tab 3); the hidden 引擎 column follows the address.
    const std::vector<ListColumn> combined = {{QStringLiteral("歌名"), 300},
                                              {QStringLiteral("歌手"), 300},
                                              {QStringLiteral("地址"), 0},
                                              {QStringLiteral("引擎"), 0}};
    // The results frame starts hidden, and the search status label lies inside it (x 486 to 876
    // within 480 to 882) at the same row height of 30.
    return {
        OnPage(Unit(Edit, player::kLibrarySearchBox, 20, 10, 320, 30, QStringLiteral("   搜索")).Class("search"),
               kLibrary),
        OnPage(ArtButton(player::kLibrarySearchButton, 346, 13, 24, 24, "search", QStringLiteral("搜索")), kLibrary),
        OnPage(Unit(Clear, player::kEngineLabel, 380, 10, 90, 30).Class("caption"), kLibrary),
        OnPage(Unit(Picture, player::kResultsFrame, 480, 10, 402, 30).Hidden(), kLibrary),
        OnPage(Unit(Clear, player::kSearchStatus, 486, 10, 390, 30).Class("caption"), kLibrary),
        OnPage(Unit(Tabs, engines, 20, 50, 862, 358, QStringLiteral("网易云搜索\nQQ音乐搜索\n酷狗搜索\nAI搜索")),
               kLibrary),
        Unit(List, player::kNetEaseResults, 0, 0, 862, 358).Columns(netEase).In(engines, 0),
        Unit(List, player::kQqResults, 0, 0, 862, 358).Columns(qq).In(engines, 1),
        Unit(List, player::kKugouResults, 0, 0, 862, 358).Columns(proxy).In(engines, 2),
        Unit(List, player::kCombinedResults, 0, 0, 862, 358).Columns(combined).In(engines, 3),
    };
}

// The radio and MV web views each fill a whole 902 x 413 page. The MV placeholder is listed after
// the MV view and covers it almost entirely (7, 8, 896 x 405).
std::vector<UnitSpec> WebPages() {
    return {
        OnPage(Unit(Html, player::kRadioView, 0, 0, 902, 413), kRadio),
        OnPage(Unit(Html, player::kMvView, 0, 0, 902, 413), kMv),
        OnPage(Unit(Picture, player::kMvPlaceholder, 7, 8, 896, 405).Picture(Art("mv-placeholder")).Centred(), kMv),
    };
}

// The bar spans y 480 to 574, the window's bottom. The progress line is 2 px at y 487; the fill
// starts 2 px wide, and the 13-px track label over y 483 to 496 covers that line. The hidden
// play-state button at y 600 and the carriers at y 776 and below lie outside the 574-px window.
// The volume bar's 0 to 100 range spans the same 100 px as the volume track at x 760, and the
// fill's 24-px width matches the bubble's caption "24".
std::vector<UnitSpec> ControlsBar() {
    return {
        Unit(Picture, QStringLiteral("底栏"), 0, 480, 899, 94).Back(QColor(0xfcf9fc)),
        Unit(Picture, QStringLiteral("图片框5"), 0, 487, 900, 2).Back(QColor(0xebe4ec)),
        Unit(Picture, player::kProgressFill, 0, 487, 2, 2).Back(QColor(0xff80c0)),
        Unit(Clear, player::kProgressTrack, 0, 483, 901, 13),
        Unit(ImageButton, player::kProgressKnob, -2, 480, 16, 16).Picture(Art("knob")),
        Unit(Picture, player::kCover, 14, 497, 72, 72).Picture(Art("cover-default")),
        Unit(Clear, player::kSongLabel, 100, 506, 260, 24, QStringLiteral("Zarvo音乐")).Font(15, true),
        Unit(Clear, player::kTimeLabel, 100, 538, 38, 20, QStringLiteral("00:00")).Class("caption"),
        Unit(Clear, QStringLiteral("时间分隔"), 137, 538, 12, 20, QStringLiteral("/"))
            .Align(Qt::AlignCenter)
            .Class("caption"),
        Unit(Clear, player::kTotalTimeLabel, 150, 538, 60, 20, QStringLiteral("00:00")).Class("caption"),
        ArtButton(player::kPrevButton, 372, 507, 35, 36, "prev", QStringLiteral("上一曲")),
        Unit(ImageButton, player::kPlayPauseButton, 424, 500, 50, 50, QStringLiteral("播放"))
            .Picture(Art("play"), Art("play-hover"), Art("pause-hover")),
        ArtButton(player::kNextButton, 491, 507, 35, 36, "next", QStringLiteral("下一曲")),
        Unit(Button, player::kPlayStateButton, 424, 600, 60, 24, QStringLiteral("播放")).Hidden(),
        ArtButton(player::kModeButton, 572, 507, 36, 36, "mode-list", QStringLiteral("播放模式")),
        Unit(ImageButton, player::kDesktopLyricsButton, 622, 515, 21, 21, QStringLiteral("桌面歌词"))
            .Picture(Art("lyric-off")),
        ArtButton(player::kDownloadButton, 656, 514, 24, 24, "download", QStringLiteral("下载")),
        Unit(Clear, player::kSoundLabel, 690, 514, 36, 24, QStringLiteral("音效"))
            .Align(Qt::AlignCenter)
            .Class("link")
            .Hand(),
        Unit(Picture, QStringLiteral("音量图标"), 732, 507, 24, 24).Picture(Art("volume")),
        Unit(Picture, QStringLiteral("音量轨道"), 760, 518, 100, 2).Back(QColor(0xebe4ec)),
        Unit(ImageButton, player::kVolumeFill, 760, 518, 24, 2).Back(QColor(0xff80c0)),
        Unit(ImageButton, player::kVolumeKnob, 783, 511, 16, 16).Picture(Art("knob")),
        ArtButton(player::kMiniButton, 538, 513, 24, 24, "mini", QStringLiteral("迷你模式")),
        Unit(Label, player::kVolumeBubble, 776, 472, 32, 32, QStringLiteral("24"))
            .Align(Qt::AlignCenter)
            .Class("bubble")
            .Hidden(),
        // Value carriers and work areas below the visible part of the window.
        Unit(Track, player::kProgressBar, 0, 816, 900, 16),
        Unit(Track, player::kVolumeBar, 759, 832, 100, 16).Range(0, 100),
        Unit(Board, player::kSpectrumScratch, 96, 776, 90, 90).Hidden(),
        Unit(Picture, QStringLiteral("封面中转"), 680, 776, 120, 100),
        Unit(Edit, player::kLyricsSource, 0, 860, 200, 24).Multiline().Hidden(),
    };
}

// Each listed name becomes a Timer unit carrying only its name; no interval or start is set in
// this table.
std::vector<UnitSpec> Timers() {
    std::vector<UnitSpec> timers;
    for (const QString* name : {&player::kPlayClock, &player::kSpectrumClock, &player::kLyricClock,
                                &player::kMemoryClock, &player::kProgressDragClock, &player::kVolumeDragClock,
                                &player::kSpinnerClock, &player::kSpinnerDelayClock, &player::kPageSlideClock})
        timers.push_back(Unit(Timer, *name));
    return timers;
}

// Plain items use their name as both fields of MenuItemSpec.
std::vector<MenuSpec> Menus() {
    auto item = [](const QString& name) { return runtime::MenuItemSpec{name, name}; };
    // The default-constructed item named separator goes between item groups in the menus below.
    const runtime::MenuItemSpec separator;
    // The mode button is designed with the list-loop picture: that item is
    // the one checked until a stored mode says otherwise.
    auto mode = [](const QString& name, bool checked = false) {
        return runtime::MenuItemSpec{name, name, true, checked};
    };
    // The engine menu lists NetEase, QQ, Kugou and AI in the same order as the engine tabs and the
    // engine combo's first entries. In the mode menu, only the list-loop item starts checked.
    return {
        {player::kPlaylistMenu,
         {item(player::kPlayThisItem), separator, item(player::kRemoveSelectedItem),
          item(player::kRemoveDuplicatesItem), item(player::kRemoveAllItem), separator, item(player::kDeleteFileItem),
          separator, item(player::kCopyNameItem), item(player::kDownloadItem), separator, item(player::kLocateFileItem),
          item(player::kSongInfoItem), separator, item(player::kFindMvItem)}},
        {player::kAddMenu, {item(player::kAddFilesItem), item(player::kAddFolderItem)}},
        {player::kModeMenu,
         {mode(player::kSingleRepeatItem), mode(player::kListLoopItem, true), mode(player::kShuffleItem)}},
        {player::kEngineMenu,
         {item(player::kNetEaseItem), item(player::kQqItem), item(player::kKugouItem), item(player::kAiItem)}},
    };
}

// Moves the elements of a temporary list onto the end, keeping their order; the order of
// spec.units is exactly the order in which these tables are appended.
template <class T>
void Append(std::vector<T>& to, std::vector<T> from) {
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

}  // namespace

// kPages is pushed after the title strip and before every unit placed on its tabs. It starts at y
// 67, just below the 1-px header line that paintEvent draws at y 66. At x -1, 902 wide and 525
// tall, it reaches x 901 and y 592, past the 899 x 574 window.
runtime::WindowSpec MainWindowSpec() {
    WindowSpec spec;
    spec.name = player::kMainWindowName;
    spec.title = QStringLiteral("Zarvo音乐 7");
    spec.width = 899;
    spec.height = 574;
    spec.frameless = true;
    spec.styleSheet = MainWindowStyle();
    Append(spec.units, TitleStrip());
    spec.units.push_back(Unit(Tabs, kPages, -1, 67, 902, 525, QStringLiteral("我的\n歌词\n设置\n曲库\n电台\nMV")));
    Append(spec.units, MinePage());
    Append(spec.units, LyricsPage());
    Append(spec.units, SettingsPage());
    Append(spec.units, LibraryPage());
    Append(spec.units, WebPages());
    Append(spec.units, ControlsBar());
    Append(spec.units, Timers());
    // The drop target is given no position or size and comes after all other units.
    spec.units.push_back(Unit(Drop, player::kDropTarget));
    spec.menus = Menus();
    return spec;
}
