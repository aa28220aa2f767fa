// The widget tests: the real Qt widgets on the offscreen platform, inside the
// program's own application object.

#include "qt/application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv) {
    // Offscreen, or an offscreen screen configured by the scaled runs.
    if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QStringLiteral("offscreen")))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Whatever the window or Qt's file dialog keeps goes to a scratch folder,
    // never into the user's own settings or state.
    // A child a test starts (and often kills) uses its parent's folder, so it
    // makes none that it would leave behind.
    char scratch[] = "/tmp/moriso-gui-tests-XXXXXX";
    const bool child = std::getenv("MORISO_CHILD_LOG") != nullptr;
    if (!child && ::mkdtemp(scratch)) {
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_STATE_HOME"})
            ::setenv(name, (std::string(scratch) + "/" + name).c_str(), 1);
    }
    moriso::PrepareEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    moriso::Application app(argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    if (!child)
        std::filesystem::remove_all(scratch, ignored);
    return result;
}
