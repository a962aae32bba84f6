// The theme window: recolours the main window and gives it a background
// picture. A theme is three colours (0x00BBGGRR): the page labels' text
// (gTheme.labelColour), the current page's label and underline (gTheme.highlightColour)
// and the progress fill (gTheme.barColour). Every change is applied to the main
// window and written to [Theme] of Setting.ini at once, so the window keeps
// no state of its own and may be closed at any time.
#pragma once

#include <QString>

#include <array>

namespace runtime {
class UnitWindow;
struct WindowSpec;
}  // namespace runtime

struct ThemePreset {
    const char* item;
    int labelColour;
    int highlightColour;
};

// The presets of the theme list, in list order.
extern const std::array<ThemePreset, 7> kThemePresets;
// The bar list: items and colours, in list order.
extern const std::array<const char*, 7> kBarPresetItems;
extern const std::array<int, 7> kBarPresetColours;

runtime::WindowSpec ThemeWindowSpec();

// Opens the window without a modal loop (or brings the open one forward).
runtime::UnitWindow* OpenThemeWindow();
// The open window, or nullptr.
runtime::UnitWindow* CurrentThemeWindow();

// The colour a swatch or colour picker of the window shows (0x00BBGGRR).
int ThemeSwatchColour(const QString& unit);

void OnThemeWindowCreated();
void OnThemePresetChosen(int index);
void OnBarColourPreset(int index);
void OnShowColourPanel();
void OnShowBarColourPanel();
void OnHideColourPanel();
void OnHideBarColourPanel();
void OnPickColour(const QString& picker);
void OnCustomThemeColours();
void OnCustomBarColour();
void OnThemeWhite();
void OnChooseBackgroundPicture();
void OnClearBackgroundPicture();
void OnThemeTitleDrag();
void OnThemeMinimise();
void OnThemeClose();

// Shows the colours on the main window (and the highlight swatch) and saves
// the label and highlight colours.
void ApplyAndSaveThemeColours();
