// The X display the tests of this program run on (see XDisplayTestMain).
#pragma once

#include <QString>

// ":N", or empty when no X server could be started.
QString TestXDisplay();
// Whether a compositor runs on it.
bool TestXDisplayComposited();
