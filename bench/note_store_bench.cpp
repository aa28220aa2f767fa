// How the note store's costs scale: a commit and a ShowNote of a 10-line note
// should cost the same whatever the store holds, and CompactStore should grow
// linearly with the outline, and a line file of lines made of NUL bytes (which
// the reader skips) should read as fast as one of ordinary lines. Prints the
// ratios measured in this run.

#include "bench_rig.h"
#include "platform/string_list.h"
#include "platform/text_source.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace moriso;
using namespace moriso::bench;

namespace {

std::string TenLineNote() {
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += "line " + std::to_string(i) + " of the note that is committed again and again\r\n";
    return text;
}

// A commit of a 10-line note with `storeLines` stale lines in the store: the
// median over batches of 30 commits, the store refilled before each batch.
double CommitCost(int storeLines) {
    constexpr int Ops = 30;
    Rig rig;
    rig.note.SetText(TenLineNote());
    std::vector<double> perOp;
    for (int round = 0; round < 301; ++round) {
        rig.main.Doc().NoteStore->Clear();
        for (int i = 0; i < storeLines; ++i)
            rig.main.Doc().NoteStore->Add("stale line " + std::to_string(i));
        perOp.push_back(Micros([&] {
                            for (int i = 0; i < Ops; ++i) {
                                rig.note.SetModified(true);
                                rig.main.CommitNote(1);
                            }
                        }) /
                        Ops);
        Check(rig.main.Doc().NoteStore->Count() == storeLines + 10 * Ops, "commits appended");
    }
    return Median(perOp);
}

// ShowNote of a 10-line note at the end of a store of `storeLines` lines.
double ShowCost(int storeLines) {
    constexpr int Ops = 100;
    Rig rig;
    for (int i = 0; i < storeLines - 10; ++i)
        rig.main.Doc().NoteStore->Add("other line " + std::to_string(i));
    rig.note.SetText(TenLineNote());
    rig.note.SetModified(true);
    rig.main.CommitNote(1);
    Check(rig.main.Doc().NoteStore->Count() == storeLines, "store filled");
    std::vector<double> perOp;
    for (int round = 0; round < 301; ++round)
        perOp.push_back(Micros([&] {
                            for (int i = 0; i < Ops; ++i)
                                rig.main.ShowNote();
                        }) /
                        Ops);
    Check(rig.note.LinesCount() == 10, "note shown");
    return Median(perOp);
}

// CompactStore over `headings` headings: every third has a one-line note, and
// one stale line stands for every eighth heading.
double CompactCost(int headings) {
    Rig rig;
    rig.GrowTo(headings);
    std::vector<double> times;
    for (int round = 0; round < 31; ++round) {
        TStringList& store = *rig.main.Doc().NoteStore;
        store.Clear();
        for (std::int32_t i = 1; i <= headings; ++i) {
            if (i % 8 == 0)
                store.Add("stale " + std::to_string(i));
            NoteRange& range = rig.main.Doc().RangeOf(i);
            range.Start = static_cast<std::int16_t>(store.Count());
            range.Count = 0;
            if (i % 3 == 0) {
                store.Add("note of heading " + std::to_string(i));
                range.Count = 1;
            }
        }
        times.push_back(Micros([&] { rig.main.Doc().CompactStore(); }));
        Check(rig.main.Doc().NoteStore->Count() == headings / 3, "compacted");
    }
    return Median(times);
}

// Reads a line file of 16000 lines of 200 bytes of `fill` each: the median in
// microseconds.
double LineFileRead(char fill) {
    std::string data;
    for (int i = 0; i < 16000; ++i)
        data.append(200, fill).append("\r\n");
    std::vector<double> times;
    for (int r = 0; r < 15; ++r) {
        TStringList lines;
        times.push_back(Micros([&] {
            MemorySource source(data);
            lines.LoadFromSource(source);
        }));
        Check(lines.Count() == 16000, "line file read");
    }
    return Median(times);
}

} // namespace

int main() {
    // Measured one after the other in this order (not as arguments, whose order of
    // evaluation is unspecified), after a warm-up run.
    CommitCost(100);
    const double commitBig = CommitCost(16000);
    const double commitSmall = CommitCost(100);
    const double showBig = ShowCost(16000);
    const double showSmall = ShowCost(100);
    const double compactBig = CompactCost(32767);
    const double compactSmall = CompactCost(3277);
    Report("commit 16000/100", commitBig, commitSmall, 1.5);
    Report("ShowNote 16000/100", showBig, showSmall, 1.5);
    Report("CompactStore 32767/3277", compactBig, compactSmall, 12);
    LineFileRead('a');
    const double nulLines = LineFileRead('\0');
    const double ordinaryLines = LineFileRead('a');
    Report("line file of NULs/ordinary", nulLines, ordinaryLines, 3);
    ReportMachine(32767, 3277);
    return 0;
}
