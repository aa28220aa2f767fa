#pragma once
// A run of the program once the application object exists: the settings
// opened in Moriso's folder, the question about work left by windows that are
// gone, a window for each document restored (or one new window), termination
// signals ending the program with the work written to recovery files, and the
// event loop. main() runs it; tests run it in a child process they kill.

#include "platform/file_system.h"
#include "qt/main_window.h"

#include <functional>
#include <vector>

namespace moriso {

class Application;

struct SessionOptions {
    // `moriso PATH`, or nullptr.
    const char* document = nullptr;
    RecoveryKeeper::Timing timing;
    // Called once the windows are shown, before the event loop.
    std::function<void(std::vector<MainWindow*>& windows)> started;
};

// Returns the exit code: the event loop's, or 128 + the signal's number.
int RunSession(Application& app, IFileSystem& files, const SessionOptions& options);

} // namespace moriso
