// A soft drop shadow under a borderless window: a click-through translucent
// popup, owned by the window, a few pixels larger on every side, painted with
// rings from faint (outside) to dark (next to the window). It follows the
// window's moves, resizes, showing and hiding, and is hidden while the
// window is maximised or minimised. Its state lives in properties of the
// window and of the shadow, so any number of windows can carry one.
#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

class QPainter;
class QWidget;

namespace desktop {

// Property names on the window and on its shadow.
inline constexpr char kShadowProperty[] = "Tavix.WndShadow";
inline constexpr char kShadowColorProperty[] = "Tavix.WndShadow.Color";
inline constexpr char kShadowSizeProperty[] = "Tavix.WndShadow.Size";

// Attaches (or, with a size below 1, removes: false) the shadow of colour
// 0x00BBGGRR and size rings. False for no window. Without a compositing
// desktop no shadow can be drawn and the call succeeds without one.
bool AttachWindowShadow(QWidget* window, uint32_t colour = 0, int size = 5);

// The shadow of a window, or null.
QWidget* ShadowOf(const QWidget* window);

// Re-places and repaints the shadow; visible as given, else as the window.
void UpdateShadowPlacement(QWidget* window);
void UpdateShadowPlacement(QWidget* window, bool visible);

// A colour value 0x00BBGGRR with an alpha as 0xAARRGGBB (the alpha unclamped).
uint32_t ColorRefToArgb(uint32_t colour, uint32_t alpha);
// Alphas of the rings, outermost first.
std::vector<int> ShadowRingAlphas(int size);
// The shadow's picture for a width x height shadow.
QImage DrawShadowRings(uint32_t colour, int size, int width, int height);

}  // namespace desktop
