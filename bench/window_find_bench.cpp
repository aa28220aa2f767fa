// A keystroke in the find bar of the real window on the largest document: the
// time from the key to the count updated and the window painted (the search,
// the step to the first match with its commit and note, the count), against the
// same keystroke in a bare QLineEdit. Keys are typed as a user types them:
// Japanese through the input method, Latin letters and Backspace as keys.
// Prints the figures of this run.

#include "find_document.h"
#include "window_rig.h"

#include "app/bindings.h"
#include "files/document_io.h"
#include "platform/file_system.h"
#include "qt/application.h"
#include "qt/main_window.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <functional>

using namespace moriso;
using namespace moriso::bench;

namespace {

constexpr int Rounds = 11;

// The keys of one round: "会議" and back, "mor" and back.
std::vector<std::function<void(QWidget*)>> Keys() {
    const auto ime = [](const char* utf8) {
        return [text = QString::fromUtf8(utf8)](QWidget* target) {
            QInputMethodEvent event;
            event.setCommitString(text);
            QApplication::sendEvent(target, &event);
        };
    };
    const auto key = [](Qt::Key k) {
        return [k](QWidget* target) { QTest::keyClick(target, k); };
    };
    return {ime("会"), ime("議"), key(Qt::Key_Backspace), key(Qt::Key_Backspace),
            key(Qt::Key_M), key(Qt::Key_O), key(Qt::Key_R), key(Qt::Key_Backspace),
            key(Qt::Key_Backspace), key(Qt::Key_Backspace)};
}

std::vector<double> TimeKeys(QWidget* target) {
    std::vector<double> times;
    for (const auto& press : Keys())
        times.push_back(Micros([&] {
            press(target);
            QCoreApplication::processEvents();
        }));
    return times;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareEnvironment();
    Application app(argc, argv);

    const std::string base =
        (std::filesystem::temp_directory_path() / "moriso_bench_window_find").string();
    {
        Document doc;
        BuildFindDocument(doc);
        WriteDocument(SystemFileSystem(), base, doc);
    }
    MainWindow window(app.Failures(), SystemFileSystem());
    window.ShowFirst();
    Check(QTest::qWaitForWindowExposed(&window), "the window is shown");
    window.OpenFromCommandLine(base);
    Check(window.Main().Doc().olTree.ItemCount() == FindHeadings, "the document is open");
    window.Events().Click("mnFind");
    QLineEdit& field = window.Find().Field();
    Check(field.hasFocus() || QApplication::focusWidget() == &field, "the field has the focus");

    QLineEdit bare;
    bare.setFont(field.font());
    bare.resize(field.size());
    bare.show();
    Check(QTest::qWaitForWindowExposed(&bare), "the bare field is shown");

    std::vector<double> inBar, inBare;
    QString counts;
    for (int round = 0; round <= Rounds; ++round) {
        field.setFocus();
        const std::vector<double> a = TimeKeys(&field);
        counts = window.Find().CountLabel().text();
        const std::vector<double> b = TimeKeys(&bare);
        if (round == 0)
            continue; // warm-up: the first search also folds every line
        inBar.insert(inBar.end(), a.begin(), a.end());
        inBare.insert(inBare.end(), b.begin(), b.end());
    }
    Check(field.text().isEmpty() && window.Main().FindMatchCount() == 0,
          "every round typed and took back its keys");
    // The figures of one keystroke typed, "会議" found: its count shows.
    QInputMethodEvent event;
    event.setCommitString(QString::fromUtf8("会議"));
    const double once = Micros([&] {
        QApplication::sendEvent(&field, &event);
        QCoreApplication::processEvents();
    });
    std::printf("count after typing 会議: %s\n",
                window.Find().CountLabel().text().toUtf8().constData());
    const double slowest = *std::max_element(inBar.begin(), inBar.end());
    std::printf("keystroke in the find bar to the updated count: median %.3f ms, slowest %.3f "
                "ms over %zu keys; one more: %.3f ms\n",
                Median(inBar) / 1000, slowest / 1000, inBar.size(), once / 1000);
    std::printf("find bar key/bare QLineEdit key: %.2f (%.3f ms vs %.3f ms: the search, the "
                "step to the match and the count on top of the field's own work)\n",
                Median(inBar) / Median(inBare), Median(inBar) / 1000, Median(inBare) / 1000);
    // Typing in the note while the bar shows: the key itself, and the search that
    // brings the count and the list up to date once the typing pauses.
    window.Events().Click(bindings::FindList);
    QPlainTextEdit& note = window.NoteEdit();
    note.setFocus();
    std::vector<double> noteKeys, follows;
    for (int i = 0; i < 21; ++i) {
        noteKeys.push_back(Micros([&] {
            QTest::keyClick(&note, Qt::Key_A);
            QCoreApplication::processEvents();
        }));
        follows.push_back(Micros([&] {
            window.Events().Change(bindings::FindPanel);
            QCoreApplication::processEvents();
        }));
    }
    Check(window.Main().FindMatchCount() > 0, "the list follows the matches");
    std::printf("a key in the note with the bar and its list open: median %.3f ms; the search "
                "that follows when typing pauses: median %.3f ms\n",
                Median(noteKeys) / 1000, Median(follows) / 1000);
    window.Shutdown();
    RemoveSet(base);
    return 0;
}
