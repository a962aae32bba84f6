// The page bar of the main window: six labels above the tab control 选择夹1
// select its pages, the label of the page shown is drawn in the highlight
// colour, and a three-pixel underline (图片框10) slides under it, moved by
// 时钟3 ten pixels every 10 ms until it rests.
#pragma once

namespace runtime {
class UnitWindow;
}

namespace player {

enum MainPage { kPageMine = 0, kPageLyrics = 1, kPageSettings = 2, kPageLibrary = 3, kPageRadio = 4, kPageMv = 5 };

// One step of the underline: its new left edge, and whether it now rests.
struct UnderlineStep {
    int x = 0;
    bool rests = false;
};
// The underline at `x` under `page` moves ten pixels towards that page's
// label; close enough, it snaps to the page's resting place.
UnderlineStep NextUnderlineStep(int page, int x);

// Captions of the six labels; the current page's label in gTheme.highlightColour,
// the others in gTheme.labelColour.
void HighlightPageLabel();

void OnMyTabClicked();
void OnLyricsTabClick();
// The lyrics page's song name and large cover from the window's song label
// and cover, as its page label shows them; a song that starts and a cover
// that arrives later refresh them, so the page never shows the song before.
void ShowSongOnLyricsPage();
void OnSettingsTabClicked();
void OnLibraryTabClick();
void OnRadioTabClicked();
void OnMvTabClick();
void OnMainTabChanged();
void OnTabIndicatorTimer();

}  // namespace player
