// Add text of a 4 MB file in the window: the Qt note editor taking the text and
// wrapping it, against a bare QPlainTextEdit given the same text with word wrap
// on, and against the same command over the in-memory editor (the core alone).
// Prints the ratios measured in this run.

#include "bench_rig.h"
#include "qt/application.h"
#include "qt/main_window.h"
#include "qt/sjis_text.h"

#include <QPlainTextEdit>
#include <QTest>

using namespace moriso;
using namespace moriso::bench;

namespace {

constexpr int Rounds = 15;

// Add text in the shown main window: TMain over the window's own note editor
// (the QPlainTextEdit and its QtMemo), with in-memory dialogs so that no dialog
// runs inside the measurement.
class InTheWindow {
public:
    InTheWindow(MainWindow& window, std::string fileName)
        : fileName_(std::move(fileName)),
          main_(TMainComponents{window.Note(), parts_.path, parts_.openDialog, parts_.saveDialog,
                                parts_.messages, parts_.beep, parts_.cursor, parts_.failures,
                                parts_.help, parts_.window, parts_.outlinePanel,
                                parts_.aboutForm, SystemFileSystem(), parts_.settings,
                                parts_.findBar}) {
        main_.FormCreate();
    }
    ~InTheWindow() { main_.FormDestroy(); }

    // Layout and painting that Qt leaves for later are counted too.
    double Once() {
        main_.ClearDocument();
        main_.StartNewDocument();
        QCoreApplication::processEvents();
        parts_.openDialog.Answer(fileName_);
        const double t = Micros([&] {
            main_.mnAddClick();
            QCoreApplication::processEvents();
        });
        Check(parts_.failures.shown.empty() && main_.Doc().NoteStore->Count() == FileLines,
              "the whole file reached the store through the window's editor");
        return t;
    }

private:
    std::string fileName_;
    MemoryWindow parts_{SystemFileSystem()};
    TMain main_;
};

// A QPlainTextEdit of the note editor's size and font, word wrap on, given the
// file's text as one string.
class BareEditor {
public:
    BareEditor(const QPlainTextEdit& like, QString text) : text_(std::move(text)) {
        edit_.setFont(like.font());
        edit_.resize(like.size());
        edit_.setLineWrapMode(QPlainTextEdit::WidgetWidth);
        edit_.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        edit_.show();
        Check(QTest::qWaitForWindowExposed(&edit_), "the bare editor is shown");
    }

    double Once() {
        edit_.clear();
        QCoreApplication::processEvents();
        const double t = Micros([&] {
            edit_.setPlainText(text_);
            QCoreApplication::processEvents();
        });
        Check(edit_.document()->blockCount() >= FileLines, "the bare editor holds the text");
        return t;
    }

private:
    QString text_;
    QPlainTextEdit edit_;
};

// The same command over the in-memory editor.
double CoreAloneOnce(Rig& rig, const std::string& fileName) {
    rig.main.ClearDocument();
    rig.main.StartNewDocument();
    rig.openDialog.Answer(fileName);
    const double t = Micros([&] { rig.main.mnAddClick(); });
    Check(rig.failures.shown.empty() && rig.main.Doc().NoteStore->Count() == FileLines,
          "the whole file reached the store");
    return t;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareEnvironment();
    Application app(argc, argv);
    MainWindow window(app.Failures(), SystemFileSystem());
    window.ShowFirst();
    Check(QTest::qWaitForWindowExposed(&window), "the window is shown");

    const std::string fileName = WriteShiftJisFile("moriso_bench_window_add_text.txt");
    std::ifstream in(fileName, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    QString text = FromSjis(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    // The three alternate within each round, so that a change in the machine's
    // load falls on all of them; the first round only warms up.
    InTheWindow inTheWindow(window, fileName);
    BareEditor bareEditor(window.NoteEdit(), text);
    Rig rig;
    std::vector<double> windowTimes, bareTimes, coreTimes;
    for (int round = 0; round <= Rounds; ++round) {
        const double w = inTheWindow.Once();
        const double b = bareEditor.Once();
        const double c = CoreAloneOnce(rig, fileName);
        if (round == 0)
            continue;
        windowTimes.push_back(w);
        bareTimes.push_back(b);
        coreTimes.push_back(c);
    }
    const double inWindow = Median(windowTimes);
    const double bare = Median(bareTimes);
    const double core = Median(coreTimes);
    Report("add text window/bare editor", inWindow, bare, 1.5);
    std::printf("add text window/core alone: %.2f (%.3f ms vs %.3f ms)\n", inWindow / core,
                inWindow / 1000, core / 1000);
    std::filesystem::remove(fileName);
    window.Shutdown();
    return 0;
}
