// What undo and redo cost: one step's undo and redo should cost what the step
// changed, not what the document holds. Insert above and Level right in a
// document of 32,766 headings against the same in one of 10, and Delete of a
// 1,000-heading subtree in a document of 32,767 headings against the same
// subtree alone in one of 1,001 (target <= 2 each); and the memory a history of
// 1,000 steps takes on the large document, against the document's own.

#include "bench_rig.h"

#include <malloc.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace moriso;
using namespace moriso::bench;

namespace {

struct UndoRedo {
    double undo;
    double redo;
};

// Undo and redo of the step just made, over and over; the medians.
UndoRedo Measure(Rig& rig, std::int32_t headingsAfter) {
    std::vector<double> undos;
    std::vector<double> redos;
    for (int round = 0; round < 201; ++round) {
        undos.push_back(Micros([&] { rig.main.mnUndoClick(); }));
        redos.push_back(Micros([&] { rig.main.mnRedoClick(); }));
    }
    Check(rig.main.Doc().olTree.ItemCount() == headingsAfter, "redone");
    Check(rig.beep.beeps == 0 && rig.failures.shown.empty(), "no refusal, no failure");
    return {Median(undos), Median(redos)};
}

UndoRedo InsertAbove(std::int32_t headings, std::int32_t at) {
    Rig rig;
    rig.GrowTo(headings);
    rig.main.Doc().olTree.SetSelectedItem(at);
    rig.main.mnInsNodeClick();
    Check(rig.main.Doc().olTree.ItemCount() == headings + 1, "inserted");
    return Measure(rig, headings + 1);
}

UndoRedo LevelRight(std::int32_t headings, std::int32_t at) {
    Rig rig;
    rig.GrowTo(headings);
    rig.main.Doc().olTree.SetSelectedItem(at);
    rig.main.mnLevelDownClick();
    Check(rig.main.Doc().olTree.Items(at).Level() == 2, "moved right");
    return Measure(rig, headings);
}

// A subtree of 1,000 headings, a top with 999 sub-headings, each with a
// one-line note, as sub-heading `position` of the top level among `others`
// top-level headings; the measure is of its Delete.
UndoRedo DeleteSubtree(std::int32_t others, std::size_t position) {
    Rig rig;
    rig.GrowTo(others);
    SubtreeCopy copy;
    for (int i = 0; i < 1000; ++i)
        copy.push_back({i == 0 ? 0 : 1, "s" + std::to_string(i), false,
                        {"note of s" + std::to_string(i)}});
    const std::int32_t top = rig.main.Doc().InsertSubtree(0, position, copy);
    rig.main.Doc().olTree.SetSelectedItem(top);
    rig.main.mnDelClick();
    Check(rig.main.Doc().olTree.ItemCount() == others, "deleted");
    return Measure(rig, others);
}

std::size_t HeapInUse() {
    return mallinfo2().uordblks;
}

void Ratio(const char* name, const UndoRedo& big, const UndoRedo& small) {
    const std::string undo = std::string("undo ") + name;
    const std::string redo = std::string("redo ") + name;
    Report(undo.c_str(), big.undo, small.undo, 2);
    Report(redo.c_str(), big.redo, small.redo, 2);
}

// 1,000 steps on the large document, a quarter each of Insert above, typing,
// Level right and Delete, spread over it: the heap the history takes against
// the heap the document took.
void HistoryMemory() {
    const std::size_t empty = HeapInUse();
    Rig rig;
    rig.GrowTo(32766);
    const std::size_t document = HeapInUse() - empty;
    const std::size_t before = HeapInUse();
    for (int i = 0; i < 250; ++i) {
        rig.main.Doc().olTree.SetSelectedItem(2 + (i * 131) % 32000);
        rig.main.mnInsNodeClick();
        rig.note.Type("a few words typed into the new heading");
        rig.note.Pause();
        rig.main.mnLevelDownClick();
        rig.main.mnDelClick();
    }
    Check(rig.main.History().Done() == 1000, "1,000 steps");
    Check(rig.failures.shown.empty(), "no failure");
    const std::size_t history = HeapInUse() - before;
    std::printf("%-30s %12zu bytes vs %12zu bytes\n", "history of 1,000 steps/document",
                history, document);
    std::printf("ratio history of 1,000 steps/document: %.3f (target <= 1)\n",
                static_cast<double>(history) / static_cast<double>(document));
    std::printf("the history's own count of its steps: %zu bytes\n", rig.main.History().Bytes());
}

} // namespace

int main() {
    // Where in the outline the step is must not change what it costs: at the
    // end, near the top, or in the middle, where a heading tends to stand
    // deepest in the trees that count the headings.
    struct Where {
        const char* name;
        std::int32_t large; // in the 32,766 headings
        std::int32_t small; // in the 10
        std::size_t deleted; // the deleted subtree's place among 31,767 top-level headings
    };
    for (const Where& where : {Where{"at the last heading", 32766, 10, 31767},
                               Where{"at heading 2", 2, 2, 1},
                               Where{"in the middle (heading 16,383; 5 of 10)", 16383, 5, 15883}}) {
        std::printf("-- %s\n", where.name);
        Ratio("insert above 32766/10", InsertAbove(32766, where.large),
              InsertAbove(10, where.small));
        Ratio("level right 32766/10", LevelRight(32766, where.large),
              LevelRight(10, where.small));
        Ratio("delete 1000 of 32767/1001", DeleteSubtree(31767, where.deleted),
              DeleteSubtree(1, 1));
    }
    ReportMachine(32767, 10);
    HistoryMemory();
    return 0;
}
