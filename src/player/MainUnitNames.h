// The names of the main window's units that code looks up, one place per
// name, each with the unit's job: the names themselves (many just numbered)
// are the window's own and stay as they are.
#pragma once

#include <QString>

namespace player {

inline const QString kMainWindowName = QStringLiteral("MainWindow");

// The title strip.
inline const QString kTitleBarLabel = QStringLiteral("透明标签1");  // drags the window
inline const QString kMinePageLabel = QStringLiteral("我的");       // page label: the play list
inline const QString kLibraryPageLabel = QStringLiteral("曲库");    // page label: online search
inline const QString kLyricsPageLabel = QStringLiteral("歌词1");    // page label: cover and lyrics
inline const QString kMvPageLabel = QStringLiteral("MV1");          // page label: music videos
inline const QString kRadioPageLabel = QStringLiteral("电台");      // page label: the radio site
inline const QString kSettingsPageLabel = QStringLiteral("设置");   // page label: settings
inline const QString kPageUnderline = QStringLiteral("图片框10");   // slides under the chosen page label
inline const QString kSearchBox = QStringLiteral("搜索框");         // search box of the title strip
inline const QString kSearchButton = QStringLiteral("图形按钮3");   // searches the title strip's text
inline const QString kBusySpinner = QStringLiteral("圆圈");         // turns while a search or an add runs
inline const QString kSkinLabel = QStringLiteral("透明标签2");      // opens the theme window
inline const QString kMinimiseButton = QStringLiteral("最小化1");
inline const QString kCloseButton = QStringLiteral("关闭1");
inline const QString kBackgroundPicture = QStringLiteral("图片框9");  // the theme's picture under everything
inline const QString kPages = QStringLiteral("选择夹1");              // the page area

// The page of the play list.
inline const QString kSideSongLabel = QStringLiteral("歌曲名标签1");   // song name on the side bar
inline const QString kSideSingerLabel = QStringLiteral("歌手名标签");  // singer on the side bar
inline const QString kEffectsLabel = QStringLiteral("透明标签8");      // opens the effects window
inline const QString kAddMusicLabel = QStringLiteral("透明标签7");     // pops up the add menu
inline const QString kSpectrumBoard = QStringLiteral("频谱画板");      // the spectrum is drawn here
inline const QString kPlaylist = QStringLiteral("播放列表框");         // the play list

// The lyrics page.
inline const QString kLargeCover = QStringLiteral("图片框3");         // the cover, large
inline const QString kLyricsPageTitle = QStringLiteral("透明标签3");  // song name over the large cover
inline const QString kLyricsText = QStringLiteral("歌词显示");        // the lyrics shown on the page

// The settings page.
inline const QString kEngineCombo = QStringLiteral("组合框1");            // the chosen search engine
inline const QString kDesktopLyricsCheck = QStringLiteral("选择框1");     // shows the desktop lyrics
inline const QString kLyricFontLabel = QStringLiteral("字体");            // the desktop lyrics' font family
inline const QString kChangeFontLabel = QStringLiteral("透明标签15");     // picks that font
inline const QString kSpectrumSwitch = QStringLiteral("可视开");          // spectrum on or off
inline const QString kPageEffectsSwitch = QStringLiteral("页面效果");     // page slide effects on or off
inline const QString kDownloadRemindSwitch = QStringLiteral("总是提醒");  // ask where to download
inline const QString kDownloadFolderBox = QStringLiteral("下载路径");     // the download folder
inline const QString kChangeFolderButton = QStringLiteral("更改目录");    // picks the download folder
inline const QString kUpdateLabel = QStringLiteral("透明标签16");         // checks for an update

// The library (online search) page.
inline const QString kLibrarySearchBox = QStringLiteral("搜索框1");       // the page's own search box
inline const QString kLibrarySearchButton = QStringLiteral("图形按钮4");  // searches the page's text
inline const QString kEngineLabel = QStringLiteral("标签2");              // the engine searched last
inline const QString kResultsFrame = QStringLiteral("蓝框");              // frame around the status
inline const QString kSearchStatus = QStringLiteral("状态");              // searching / adding status text
inline const QString kEngineTabs = QStringLiteral("选择夹2");             // one result page per engine
inline const QString kNetEaseResults = QStringLiteral("超级列表框1");     // NetEase results
inline const QString kQqResults = QStringLiteral("超级列表框2");          // QQ Music results
inline const QString kKugouResults = QStringLiteral("歌曲列表");          // Kugou results
inline const QString kCombinedResults = QStringLiteral("歌曲列表1");      // results of all engines

// The web pages.
inline const QString kRadioView = QStringLiteral("超文本浏览框1");  // the radio site
inline const QString kMvView = QStringLiteral("MV");                // the music video site
inline const QString kMvPlaceholder = QStringLiteral("MV框");       // shown while no video site is loaded

// The controls along the bottom.
inline const QString kProgressFill = QStringLiteral("进度白条");      // played part of the progress track
inline const QString kProgressTrack = QStringLiteral("透明标签5");    // click to seek
inline const QString kProgressKnob = QStringLiteral("进度钮");        // drag to seek
inline const QString kCover = QStringLiteral("图片框2");              // the cover, small
inline const QString kSongLabel = QStringLiteral("歌曲名标签");       // name of the playing song
inline const QString kTimeLabel = QStringLiteral("时间标签");         // time played
inline const QString kTotalTimeLabel = QStringLiteral("标签总时间");  // length of the song
inline const QString kPrevButton = QStringLiteral("上一曲按钮");
inline const QString kPlayPauseButton = QStringLiteral("播放暂停");  // play / pause picture button
inline const QString kNextButton = QStringLiteral("下一曲按钮1");
inline const QString kPlayStateButton = QStringLiteral("播放暂停按钮");  // hidden: its caption is the play state
inline const QString kModeButton = QStringLiteral("循环");               // pops up the play mode menu
inline const QString kDesktopLyricsButton = QStringLiteral("歌词");      // desktop lyrics on or off
inline const QString kDownloadButton = QStringLiteral("图形按钮6");      // downloads the playing song
inline const QString kSoundLabel = QStringLiteral("透明标签4");          // opens the effects window
inline const QString kVolumeFill = QStringLiteral("音量白条");           // set part of the volume track
inline const QString kVolumeKnob = QStringLiteral("音量钮");             // drag to set the volume
inline const QString kMiniButton = QStringLiteral("图形按钮5");          // switches to the mini player
inline const QString kVolumeBubble = QStringLiteral("音量标签");         // shows the volume while dragging
inline const QString kProgressBar = QStringLiteral("进度条");            // hidden: carries the position
inline const QString kVolumeBar = QStringLiteral("音量条");              // hidden: carries the volume
inline const QString kSpectrumScratch = QStringLiteral("画板1");         // hidden drawing board
inline const QString kLyricsSource = QStringLiteral("歌词读入");         // hidden: the loaded lyrics text

// Timers.
inline const QString kPlayClock = QStringLiteral("播放时钟");          // follows the playing position
inline const QString kSpectrumClock = QStringLiteral("频谱时钟");      // redraws the spectrum
inline const QString kLyricClock = QStringLiteral("歌词控制");         // steps the lyrics
inline const QString kMemoryClock = QStringLiteral("内存优化");        // trims memory
inline const QString kProgressDragClock = QStringLiteral("进度调节");  // follows a progress knob drag
inline const QString kVolumeDragClock = QStringLiteral("音量钮控制");  // follows a volume knob drag
inline const QString kSpinnerClock = QStringLiteral("时钟1");          // turns the busy spinner
inline const QString kSpinnerDelayClock = QStringLiteral("时钟2");     // stops the spinner a little later
inline const QString kPageSlideClock = QStringLiteral("时钟3");        // slides the page underline

inline const QString kDropTarget = QStringLiteral("拖放对象1");  // files dropped on the window

// Menus and their items.
inline const QString kPlaylistMenu = QStringLiteral("右键菜单");  // the play list's context menu
inline const QString kPlayThisItem = QStringLiteral("播放此音乐");
inline const QString kRemoveSelectedItem = QStringLiteral("移除选中");
inline const QString kRemoveDuplicatesItem = QStringLiteral("去除重复");
inline const QString kRemoveAllItem = QStringLiteral("移除所有");
inline const QString kDeleteFileItem = QStringLiteral("物理删除");
inline const QString kCopyNameItem = QStringLiteral("复制歌名");
inline const QString kDownloadItem = QStringLiteral("下载此音乐");
inline const QString kLocateFileItem = QStringLiteral("文件定位");
inline const QString kSongInfoItem = QStringLiteral("歌曲信息");
inline const QString kFindMvItem = QStringLiteral("查找此歌曲MV");
inline const QString kAddMenu = QStringLiteral("添加");  // add files or a folder
inline const QString kAddFilesItem = QStringLiteral("添加文件");
inline const QString kAddFolderItem = QStringLiteral("添加目录");
inline const QString kModeMenu = QStringLiteral("模式");  // the play modes
inline const QString kSingleRepeatItem = QStringLiteral("单曲循环");
inline const QString kListLoopItem = QStringLiteral("列表循环");
inline const QString kShuffleItem = QStringLiteral("随机播放");
inline const QString kEngineMenu = QStringLiteral("搜索引擎1");  // searches with one engine
inline const QString kNetEaseItem = QStringLiteral("网易云音乐");
inline const QString kQqItem = QStringLiteral("QQ音乐");
inline const QString kKugouItem = QStringLiteral("酷狗音乐");
inline const QString kAiItem = QStringLiteral("ZarvoAI引擎");

}  // namespace player
