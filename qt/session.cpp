#include "qt/session.h"

#include "qt/application.h"
#include "qt/qt_settings.h"
#include "qt/recovery_offer.h"
#include "qt/termination_signals.h"

#include <QMessageBox>

#include <cstdio>
#include <memory>

namespace moriso {

int RunSession(Application& app, IFileSystem& files, const SessionOptions& options) {
    // Before the first dialog, so that Qt's own dialog state goes to Moriso's folder.
    UseConfigFolder();
    QtSettings settings;
    const bool reported = !settings.Problem().isEmpty();
    if (reported)
        QMessageBox::warning(nullptr, QString::fromUtf8(TMain::Caption), settings.Problem());
    WindowServices services;
    services.settings = &settings;
    services.recoveryFolder = DefaultRecoveryFolder();
    services.timing = options.timing;

    // What windows that are gone left unsaved is asked about before anything else.
    RecoveryStore finder(files, services.recoveryFolder);
    std::vector<Recovered> recovered = OfferRecoveries(finder, files, nullptr);

    std::vector<std::unique_ptr<MainWindow>> windows;
    const auto newWindow = [&] {
        windows.push_back(std::make_unique<MainWindow>(app.Failures(), files, services));
        MainWindow& window = *windows.back();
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
        TerminationSignals terminations([&](int signal) {
            for (auto& window : windows)
                window->EndWithoutQuestion();
            app.exit(128 + signal);
        });
        for (Recovered& one : recovered)
            if (newWindow()->Restore(one.state))
                one.orphan.Remove(files);
        if (windows.empty() || options.document) {
            MainWindow* window = newWindow();
            if (options.document)
                window->OpenFromCommandLine(options.document);
        }
        recovered.clear();
        if (options.started) {
            std::vector<MainWindow*> shown;
            shown.reserve(windows.size());
            for (auto& window : windows)
                shown.push_back(window.get());
            options.started(shown);
        }
        code = app.exec();
        for (auto& window : windows)
            window->Shutdown();
        windows.clear();
    }
    if (!settings.Sync() && !reported)
        std::fprintf(stderr, "moriso: %s\n", settings.Problem().toLocal8Bit().constData());
    return code;
}

} // namespace moriso
