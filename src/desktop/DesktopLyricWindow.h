// The window that draws the current lyric line over the desktop. This is the
// object the program holds from start to exit; the window itself is created
// when the desktop lyrics are opened.
#pragma once

#include <cstdint>

class DesktopLyricWindow {
public:
    bool HasWindow() const { return false; }
    // Removes the lyric window; nothing to do while none is open.
    void Destroy() {}

    // The two colour pairs (0x00BBGGRR) of the lyric text's gradient.
    std::uint32_t topColour1 = 0, bottomColour1 = 0;
    std::uint32_t topColour2 = 0, bottomColour2 = 0;
};
