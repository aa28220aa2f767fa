// Moriso: start-up and shutdown. `moriso [DOCUMENT]`: DOCUMENT, a base path or
// any of the three files of a document, opens at start-up.

#include "platform/errors.h"
#include "platform/file_system.h"
#include "qt/application.h"
#include "qt/main_window.h"
#include "qt/qt_settings.h"
#include "qt/recovery_offer.h"
#include "qt/termination_signals.h"

#include <QMessageBox>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace {

constexpr const char* Usage = "usage: moriso [DOCUMENT | --help | --version]\n"
                              "  DOCUMENT  a document to open: its base path, or its .Trr, .Txt "
                              "or .DAT file\n";

int Run(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("moriso " MORISO_VERSION "\n", stdout);
        return 0;
    }
    if (!moriso::DisplayNamed()) {
        std::fprintf(stderr, "%s\n", moriso::NoDisplayMessage());
        return 1;
    }
    moriso::PrepareEnvironment();
    std::thread fonts = moriso::ReadFontConfiguration();
    // Joined on every path: a thread still running when it is destroyed would end
    // the program before main could report why.
    struct Joined {
        std::thread& thread;
        ~Joined() {
            if (thread.joinable())
                thread.join();
        }
    } joined{fonts};
    moriso::Application app(argc, argv);
    fonts.join();
    // Qt has taken its own options out of argv by now.
    if (argc > 2) {
        std::fputs(Usage, stderr);
        return 2;
    }
    // Before the first dialog, so that Qt's own dialog state goes to Moriso's folder.
    moriso::UseConfigFolder();
    moriso::QtSettings settings;
    const bool reported = !settings.Problem().isEmpty();
    if (reported)
        QMessageBox::warning(nullptr, QString::fromUtf8(moriso::TMain::Caption), settings.Problem());
    moriso::IFileSystem& files = moriso::SystemFileSystem();
    moriso::WindowServices services;
    services.settings = &settings;
    services.recoveryFolder = moriso::DefaultRecoveryFolder();

    // What windows that are gone left unsaved is asked about before anything else.
    moriso::RecoveryStore finder(files, services.recoveryFolder);
    std::vector<moriso::Recovered> recovered = moriso::OfferRecoveries(finder, files, nullptr);

    std::vector<std::unique_ptr<moriso::MainWindow>> windows;
    const auto newWindow = [&] {
        windows.push_back(std::make_unique<moriso::MainWindow>(app.Failures(), files, services));
        moriso::MainWindow& window = *windows.back();
        window.ShowFirst();
        // Windows opened together do not hide each other.
        if (windows.size() > 1)
            window.move(window.pos() + QPoint(32, 32) * static_cast<int>(windows.size() - 1));
        return &window;
    };
    int code = 0;
    {
        // A termination signal ends the program as the end of a session does when
        // no question may be asked: the unsaved work goes to the recovery files.
        moriso::TerminationSignals terminations([&](int signal) {
            for (auto& window : windows)
                window->EndWithoutQuestion();
            app.exit(128 + signal);
        });
        for (moriso::Recovered& one : recovered)
            if (newWindow()->Restore(one.state))
                one.orphan.Remove(files);
        if (windows.empty() || argc == 2) {
            moriso::MainWindow* window = newWindow();
            if (argc == 2)
                window->OpenFromCommandLine(argv[1]);
        }
        recovered.clear();
        code = app.exec();
        for (auto& window : windows)
            window->Shutdown();
        windows.clear();
    }
    if (!settings.Sync() && !reported)
        std::fprintf(stderr, "moriso: %s\n", settings.Problem().toLocal8Bit().constData());
    return code;
}

} // namespace

int main(int argc, char** argv) {
    // Every event is guarded; what is left (start-up or shutdown failing, memory
    // running out outside an event) ends the program with its message, never as
    // an uncaught exception.
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s\n", moriso::msg::OutOfMemory);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "%s\n", moriso::msg::IoError(0).c_str());
    }
    return 1;
}
