// The Qt category of the diagnostics log follows ZARVO_LOG and writes where
// the Qt-free libraries write.
#include "base/Log.h"
#include "runtime/Logging.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string LogOfOneWarning(const char* setting) {
    if (setting)
        ::setenv("ZARVO_LOG", setting, 1);
    else
        ::unsetenv("ZARVO_LOG");
    base::log::ReadEnvironment();
    runtime::RouteQtLogging();
    ::testing::internal::CaptureStderr();
    qCWarning(lcZarvo) << "cover" << 3 << "not shown";
    qCDebug(lcZarvo) << "details";
    return ::testing::internal::GetCapturedStderr();
}

TEST(QtLoggingTest, CategoryFollowsTheSetting) {
    EXPECT_EQ(LogOfOneWarning("1"), "zarvo warning qt: cover 3 not shown\n");
    EXPECT_EQ(LogOfOneWarning("debug"), "zarvo warning qt: cover 3 not shown\nzarvo debug qt: details\n");
    EXPECT_EQ(LogOfOneWarning(nullptr), "");
}

}  // namespace
