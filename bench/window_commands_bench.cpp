// The real window on Qt's offscreen platform with the largest document: opening
// it against what LoadDocument alone costs for it in the in-memory window, and a
// click on a heading, Insert above, Level right and a keystroke in the note
// editor against the same in a document of 10 headings. Every figure is taken
// from the user's action until the window has handled every event it caused,
// its redraw included. Prints the ratios measured in this run.
//
// With MORISO_BENCH_ON_DISPLAY=1 it runs on the platform the environment names
// instead of offscreen; with MORISO_BENCH_ACCESSIBLE=1 as well, it insists that
// Qt's accessibility bridge is on: run so under a D-Bus session with the
// accessibility bus and a listener registered (scripts/accessibility-bench.sh),
// it measures the window as a screen reader user has it.

#include "bench_rig.h"
#include "window_rig.h"
#include "qt/application.h"
#include "qt/main_window.h"
#include "qt/outline_view.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace moriso;
using namespace moriso::bench;

namespace {

constexpr int Headings = 32767;
constexpr int NoteLines = 16368;
constexpr int SmallHeadings = 10;

// A set of `headings` top-level headings, all shown after a load; the first
// `lines` of them carry a one-line note of Japanese text that is their caption.
std::string WriteSet(const std::string& name, int headings, int lines) {
    const std::string kanji = "\x8C\xA9\x8F\x6F\x82\xB5\x96\x7B\x95\xB6"; // 見出し本文
    std::string outline;
    std::string text;
    std::string ranges;
    const auto record = [&](int start, int count) {
        for (const int v : {start, count}) {
            ranges += static_cast<char>(v & 0xFF);
            ranges += static_cast<char>((v >> 8) & 0xFF);
        }
    };
    for (int i = 0; i < headings; ++i) {
        if (i < lines) {
            const std::string caption = kanji + " " + std::to_string(i + 1);
            outline += caption + "\r\n";
            text += caption + "\r\n";
            record(i, 1);
        } else {
            outline += " \r\n";
            record(lines, 0);
        }
    }
    return WriteSetFiles(name, outline, text, ranges);
}



struct Window {
    Window() : window(std::make_unique<MainWindow>(Application::Instance()->Failures(), SystemFileSystem())) {
        window->ShowFirst();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        Check(QTest::qWaitForWindowActive(window.get(), 2000), "window active");
        Drain();
    }
    ~Window() { window->Shutdown(); }
    TMain& Main() const { return window->Main(); }
    std::unique_ptr<MainWindow> window;
};

// The open at start-up, as `moriso PATH` does it: the command after its dialog.
double OpenInWindow(const std::string& base, int headings) {
    Window w;
    const double t = Micros([&] {
        w.window->OpenFromCommandLine(base);
        Drain();
    });
    Check(w.Main().Doc().olTree.ItemCount() == headings, "opened in the window");
    return t;
}

double LoadAlone(const std::string& base, int headings) {
    Rig rig;
    const double t = Micros([&] { rig.main.LoadDocument(base); });
    Check(rig.main.Doc().olTree.ItemCount() == headings && rig.failures.shown.empty(), "loaded");
    return t;
}

// One window with a document open, and the user's actions on it, each timed.
class Actions {
public:
    Actions(const std::string& base, int headings) : base_(base), headings_(headings) {
        w_.window->OpenFromCommandLine(base);
        Drain();
        Check(Main().Doc().olTree.ItemCount() == headings, "opened");
    }

    // One round: a click on another shown heading, a keystroke in the note
    // editor, Insert above and Level right.
    void Round(int round) {
        OutlineView& tree = w_.window->Tree();
        TMain& main = Main();
        if (MovableRow() == 0) {
            // Level right has hidden the shown headings under their parents.
            main.LoadDocument(base_);
            Drain();
        }
        const int row = 1 + round % (std::min(tree.PageRows(), tree.Model()->RowCount()) - 1);
        clicks.push_back(Micros([&] { ClickRow(row); }));
        Check(tree.Model()->SelectedRow() == row, "the clicked heading selected");

        keys.push_back(Micros([&] {
            QTest::keyClick(&w_.window->NoteEdit(), Qt::Key_A);
            Drain();
        }));

        // The document is at its most headings: one is deleted first, unmeasured.
        main.mnDelClick();
        Drain();
        const std::int32_t before = main.Doc().olTree.ItemCount();
        QToolButton* insert = w_.window->ToolButton(QStringLiteral("spInsNode"));
        inserts.push_back(Micros([&] {
            QTest::mouseClick(insert, Qt::LeftButton);
            Drain();
        }));
        Check(main.Doc().olTree.ItemCount() == before + 1 && main.Doc().olTree.ItemCount() == headings_,
              "inserted");

        const int movable = MovableRow();
        Check(movable > 0, "a heading that can move right is shown");
        ClickRow(movable);
        const std::int32_t moved = main.Doc().olTree.SelectedItem();
        const int levelBefore = main.Doc().olTree.Items(moved).Level();
        QToolButton* levelRight = w_.window->ToolButton(QStringLiteral("spLevelDown"));
        levels.push_back(Micros([&] {
            QTest::mouseClick(levelRight, Qt::LeftButton);
            Drain();
        }));
        // The heading keeps its number; the selection may move to its parent.
        Check(main.Doc().olTree.Items(moved).Level() == levelBefore + 1, "moved right");
    }

    std::vector<double> clicks, keys, inserts, levels;

private:
    TMain& Main() const { return w_.Main(); }

    void ClickRow(int row) {
        OutlineView& tree = w_.window->Tree();
        tree.Sync();
        const QPoint at = tree.RowRect(row).center();
        QTest::mousePress(tree.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, at);
        Drain();
    }

    // A shown top-level heading with one above it, which Level right can move;
    // 0 when there is none in view.
    int MovableRow() const {
        TOutline& model = *w_.window->Tree().Model();
        const int rows = std::min(w_.window->Tree().PageRows(), model.RowCount());
        for (int r = 1; r < rows; ++r)
            if (model.Row(r).Level() == 1 && model.Row(r - 1).Level() == 1)
                return r;
        return 0;
    }

    Window w_;
    std::string base_;
    int headings_;
};

} // namespace

int main(int argc, char** argv) {
    const bool accessible = qEnvironmentVariableIntValue("MORISO_BENCH_ACCESSIBLE") == 1;
    if (qEnvironmentVariableIntValue("MORISO_BENCH_ON_DISPLAY") != 1)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareEnvironment();
    Application app(argc, argv);
    {
        Window probe;
        Check(!accessible || QAccessible::isActive(), "the accessibility bridge is on");
        std::printf("platform %s, accessibility %s\n", qPrintable(QGuiApplication::platformName()),
                    QAccessible::isActive() ? "on" : "off");
    }

    const std::string big = WriteSet("moriso_bench_window_big", Headings, NoteLines);
    const std::string small = WriteSet("moriso_bench_window_small", SmallHeadings, 5);

    std::vector<double> opens, loads;
    LoadAlone(big, Headings); // warms the file cache
    for (int round = 0; round < 15; ++round) {
        opens.push_back(OpenInWindow(big, Headings));
        loads.push_back(LoadAlone(big, Headings));
    }
    Report("open in window/LoadDocument", Median(opens), Median(loads), 1.5);

    // The two documents take turns, so that both see the same load on the machine.
    Actions large(big, Headings);
    Actions few(small, SmallHeadings);
    for (int round = 0; round < 41; ++round) {
        large.Round(round);
        few.Round(round);
    }
    Report("click heading 32767/10", Median(large.clicks), Median(few.clicks), 2);
    Report("insert above 32767/10", Median(large.inserts), Median(few.inserts), 2);
    Report("level right 32767/10", Median(large.levels), Median(few.levels), 2);
    Report("keystroke 32767/10", Median(large.keys), Median(few.keys), 2);

    RemoveSet(big);
    RemoveSet(small);
    return 0;
}
