// The recovery file's cost for the largest document (32,767 headings, a full
// note store): taking the state on the GUI thread and writing it, against
// SaveDocument of the same document; and the longest time a keystroke waits in
// the real window while recovery files are written as fast as the user types,
// against typing with no recovery at all. Prints what it measured in this run.

#include "bench_rig.h"
#include "qt/application.h"
#include "qt/main_window.h"

#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

using namespace moriso;
using namespace moriso::bench;

namespace {

constexpr int Headings = 32767;
constexpr int NoteLines = 16368;
constexpr int Rounds = 9;
constexpr int Keys = 400;

void BuildLargest(TMain& main) {
    Document& doc = main.Doc();
    doc.Clear();
    std::string outline;
    for (int i = 0; i < Headings; ++i)
        outline += std::string(static_cast<std::size_t>(i % 5), '\t') + "x\r\n";
    doc.olTree.LoadFromBytes(outline);
    const std::string kanji = "\x8C\xA9\x8F\x6F\x82\xB5\x96\x7B\x95\xB6";
    for (int i = 1; i <= Headings; ++i) {
        NoteRange range;
        range.Start = static_cast<std::int16_t>(doc.NoteStore->Count());
        if (doc.NoteStore->Count() < NoteLines) {
            const std::string line = kanji + " " + std::to_string(i) + " " + kanji;
            doc.olTree.Items(i).SetText(line);
            doc.NoteStore->Add(line);
            range.Count = 1;
        }
        doc.olTree.Items(i).SetData(range);
    }
    main.ShowNote();
}

double Ms(const std::function<void()>& f) {
    return Micros(f) / 1000.0;
}

// The longest and the median wait of Keys keystrokes typed into the note:
// each key and everything the event loop does before the next one.
std::pair<double, double> TypingWaits(MainWindow& window) {
    std::vector<double> waits;
    for (int i = 0; i < Keys; ++i) {
        waits.push_back(Ms([&] {
            QTest::keyClick(&window.NoteEdit(), static_cast<char>('a' + i % 26));
            QApplication::processEvents();
        }));
        // The user's pace: about 12 keys a second would leave the timers no
        // gap; 4 ms between keys keeps every write overlapping the typing.
        QTest::qWait(4);
    }
    return {*std::max_element(waits.begin(), waits.end()), Median(waits)};
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareEnvironment();
    Application app(argc, argv);
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / "moriso-recovery-bench";
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch / "state");
    const std::string base = (scratch / "largest").string();

    WindowServices services;
    services.recoveryFolder = (scratch / "state").string();
    // Writes follow every pause of a millisecond, and never wait more than five.
    services.timing = {1, 5};
    MainWindow window(app.Failures(), SystemFileSystem(), services);
    window.ShowFirst();
    BuildLargest(window.Main());
    window.Main().SaveDocument(base);
    window.Main().MarkModified();

    std::vector<double> take, write, save;
    std::uintmax_t recoveryBytes = 0;
    for (int round = 0; round < Rounds; ++round) {
        RecoveryState state;
        take.push_back(Ms([&] { state = window.TakeRecoveryState(); }));
        write.push_back(Ms([&] { Check(window.RecoveryFiles()->Write(state) == 0, "recovery write"); }));
        recoveryBytes = std::filesystem::file_size(window.RecoveryFiles()->Path());
        save.push_back(Ms([&] {
            window.Main().MarkModified();
            window.Main().SaveDocument(base);
        }));
    }
    const double takeMs = Median(take);
    const double writeMs = Median(write);
    const double saveMs = Median(save);
    std::printf("document: %d headings, %d note lines; recovery file of %ju bytes\n", Headings,
                NoteLines,
                recoveryBytes);
    std::printf("recovery state taken (GUI thread) %8.2f ms\n", takeMs);
    std::printf("recovery file written (worker)    %8.2f ms\n", writeMs);
    std::printf("SaveDocument                      %8.2f ms\n", saveMs);
    std::printf("ratio recovery file / SaveDocument: %.2f (taken and written)\n",
                (takeMs + writeMs) / saveMs);
    std::printf("ratio GUI thread's share / SaveDocument: %.2f\n", takeMs / saveMs);

    // Typing into the largest document with the recovery file written all along.
    window.Main().Doc().olTree.SetSelectedItem(1);
    window.NoteEdit().setFocus();
    const auto [withMax, withMedian] = TypingWaits(window);
    std::printf("keystroke wait with recovery:    longest %7.2f ms, median %6.3f ms\n", withMax,
                withMedian);
    window.Shutdown();

    MainWindow plain(app.Failures(), SystemFileSystem());
    plain.ShowFirst();
    BuildLargest(plain.Main());
    plain.NoteEdit().setFocus();
    const auto [plainMax, plainMedian] = TypingWaits(plain);
    std::printf("keystroke wait without recovery: longest %7.2f ms, median %6.3f ms\n", plainMax,
                plainMedian);
    std::printf("ratio longest keystroke wait, with / without recovery: %.2f\n", withMax / plainMax);
    plain.Shutdown();
    std::filesystem::remove_all(scratch);
    return 0;
}
