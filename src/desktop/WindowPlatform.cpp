#include "desktop/WindowPlatform.h"

#include <QGuiApplication>

#include <cstdlib>

namespace desktop {

namespace {

constexpr char kPlatformVariable[] = "QT_QPA_PLATFORM";
constexpr char kNoSharedMemoryVariable[] = "QT_XCB_NO_MITSHM";

bool Offered(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

std::string PlatformToChoose(const char* userPlatform, const char* xDisplay, const char* waylandDisplay) {
    if (Offered(userPlatform) || !Offered(xDisplay)) return {};
    // Qt tries the entries in order: an X display that cannot be reached
    // leaves the program on Wayland rather than without windows.
    return Offered(waylandDisplay) ? "xcb;wayland" : "xcb";
}

bool ChooseWindowPlatform() {
    const std::string platform =
        PlatformToChoose(std::getenv(kPlatformVariable), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
    return !platform.empty() && ::setenv(kPlatformVariable, platform.c_str(), 1) == 0;
}

void ForgetChosenPlatform() { ::unsetenv(kPlatformVariable); }

bool ChooseImageTransfer() {
    return std::getenv(kNoSharedMemoryVariable) == nullptr && ::setenv(kNoSharedMemoryVariable, "1", 1) == 0;
}

void ForgetImageTransfer() { ::unsetenv(kNoSharedMemoryVariable); }

bool IsWaylandPlatform() {
    // "wayland", "wayland-egl" and the other variants of the plugin.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace desktop
