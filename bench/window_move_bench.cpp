// Reorganising in the real window on Qt's offscreen platform: Move up, Move
// down, Level right and Level left by their shortcuts, and drops with the mouse,
// each on a heading with a subtree of 1,000 headings, in a document of 32,767
// headings against one of 1,001. Every figure runs from the user's key or
// release until the window has handled every event it caused, its redraw
// included. Prints the ratios measured in this run.

#include "bench_rig.h"
#include "window_rig.h"
#include "qt/application.h"
#include "qt/main_window.h"
#include "qt/outline_view.h"

#include <QPlainTextEdit>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace moriso;
using namespace moriso::bench;

namespace {

constexpr int Subtree = 1000;

// X, then A with 999 sub-headings, then top-level headings up to `headings`.
// The notes of X and A's subtree are their captions.
std::string WriteSet(const std::string& name, int headings) {
    std::string outline;
    std::string text;
    std::string ranges;
    for (int i = 0; i < headings; ++i) {
        std::string caption;
        if (i == 0)
            caption = "X";
        else if (i == 1)
            caption = "A";
        else if (i < 1 + Subtree)
            caption = "\ta" + std::to_string(i);
        else
            caption = "h" + std::to_string(i);
        outline += caption + "\r\n";
        // The store holds fewer lines than the document headings: the headings
        // after A's subtree have empty notes.
        const bool noted = i < 1 + Subtree;
        if (noted)
            text += caption.substr(caption[0] == '\t' ? 1 : 0) + "\r\n";
        for (const int v : {noted ? i : 1 + Subtree, noted ? 1 : 0}) {
            ranges += static_cast<char>(v & 0xFF);
            ranges += static_cast<char>((v >> 8) & 0xFF);
        }
    }
    return WriteSetFiles(name, outline, text, ranges);
}



class Moves {
public:
    Moves(const std::string& base, int headings)
        : window_(std::make_unique<MainWindow>(Application::Instance()->Failures(),
                                               SystemFileSystem())) {
        window_->ShowFirst();
        window_->activateWindow();
        QApplication::setActiveWindow(window_.get());
        Check(QTest::qWaitForWindowActive(window_.get(), 2000), "window active");
        window_->OpenFromCommandLine(base);
        Drain();
        Check(Tree().ItemCount() == headings, "opened");
        Check(Tree().SubtreeCount(2) == Subtree, "A holds 1,000 headings");
    }
    ~Moves() { window_->Shutdown(); }

    // One round: A moved up and down, right and left, and dropped before X and
    // back after it; the outline is as it started afterwards.
    void Round() {
        // The two windows take turns at being the active one, whose shortcuts work.
        window_->activateWindow();
        QApplication::setActiveWindow(window_.get());
        Drain();
        Select(2);
        Check(Tree().SelectedItem() == 2, "A selected");
        ups.push_back(Key(Qt::Key_Up));
        Check(Tree().Items(1).Text() == "A", "moved up");
        downs.push_back(Key(Qt::Key_Down));
        Check(Tree().Items(2).Text() == "A", "moved down");
        rights.push_back(Key(Qt::Key_Right));
        Check(Tree().Items(2).Level() == 2, "moved right");
        lefts.push_back(Key(Qt::Key_Left));
        Check(Tree().Items(2).Level() == 1, "moved left");
        // Moving right opened X; it is closed again so that A's row follows X's.
        Tree().Items(1).Collapse();
        Drain();

        drops.push_back(Drop(1, 0, DropZone::Before));
        Check(Tree().Items(1).Text() == "A", "dropped before X");
        drops.push_back(Drop(0, 1, DropZone::After));
        Check(Tree().Items(2).Text() == "A" && Tree().Items(1).Text() == "X", "dropped back");
    }

    std::vector<double> ups, downs, rights, lefts, drops;

private:
    TOutline& Tree() const { return window_->Main().Doc().olTree; }

    void Select(std::int32_t item) {
        OutlineView& view = window_->Tree();
        view.Sync();
        int row = 0;
        while (Tree().Row(row).Index() != item)
            ++row;
        const QPoint at = view.RowRect(row).center();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
        Drain();
    }

    double Key(Qt::Key arrow) {
        return Micros([&] {
            QTest::keyClick(&window_->NoteEdit(), arrow, Qt::AltModifier | Qt::ShiftModifier);
            Drain();
        });
    }

    // Drags the heading on `row` to `zone` of the row `target`; only the
    // release is timed.
    double Drop(int row, int target, DropZone zone) {
        OutlineView& view = window_->Tree();
        view.Sync();
        const QRect from = view.RowRect(row);
        const QRect to = view.RowRect(target);
        const int third = zone == DropZone::Before ? 2 : (zone == DropZone::After ? 12 : 7);
        const QPoint over(to.left() + 40, to.top() + third);
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, from.center());
        QTest::mouseMove(view.viewport(), from.center() + QPoint(0, 30));
        QTest::mouseMove(view.viewport(), over);
        Check(view.Dragging() && view.DropShown(), "dragging to a place");
        return Micros([&] {
            QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, over);
            Drain();
        });
    }

    std::unique_ptr<MainWindow> window_;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareEnvironment();
    Application app(argc, argv);

    const std::string big = WriteSet("moriso_bench_move_big", TMain::MaxHeadings);
    const std::string small = WriteSet("moriso_bench_move_small", Subtree + 1);
    {
        Moves large(big, TMain::MaxHeadings);
        Moves few(small, Subtree + 1);
        // The two documents take turns, so that both see the same load on the machine.
        for (int round = 0; round < 21; ++round) {
            large.Round();
            few.Round();
        }
        Report("move up 32767/1001", Median(large.ups), Median(few.ups), 2);
        Report("move down 32767/1001", Median(large.downs), Median(few.downs), 2);
        Report("level right 32767/1001", Median(large.rights), Median(few.rights), 2);
        Report("level left 32767/1001", Median(large.lefts), Median(few.lefts), 2);
        Report("drop 32767/1001", Median(large.drops), Median(few.drops), 2);
    }
    RemoveSet(big);
    RemoveSet(small);
    return 0;
}
