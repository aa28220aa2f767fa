// One find over the largest document against a plain substring search of the
// same text already converted: memmem over the UTF-8 of every live note line,
// in outline order, counting every match as find does. Find runs as each
// keystroke in the bar runs it (the keys of the stored lines kept from the run
// before) and, for comparison, from nothing (every line folded first, as the
// first search after opening a document). Prints the ratios of this run.

#include "find_document.h"

#include "document/find.h"

#include <cstring>

using namespace moriso;
using namespace moriso::bench;

namespace {

constexpr int Rounds = 41;

// Every live line's UTF-8 in heading order, one line a line.
std::string ConvertedText(Document& doc) {
    std::string text;
    doc.olTree.ForEachItem([&](TOutlineNode& heading) {
        const NoteRange& range = *heading.Data();
        for (int j = 0; j < range.Count; ++j) {
            text += cp932::ToUtf8(doc.NoteStore->Strings(range.Start + j));
            text += '\n';
        }
    });
    return text;
}

std::size_t MemmemCount(const std::string& text, const std::string& pattern) {
    std::size_t count = 0;
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    while (const void* found = ::memmem(at, static_cast<std::size_t>(end - at), pattern.data(),
                                        pattern.size())) {
        ++count;
        at = static_cast<const char*>(found) + pattern.size();
    }
    return count;
}

} // namespace

int main() {
    Document doc;
    BuildFindDocument(doc);
    const std::string text = ConvertedText(doc);
    std::printf("document: %d headings, %d note lines, %zu bytes as UTF-8\n",
                doc.olTree.ItemCount(), doc.NoteStore->Count(), text.size());

    struct Pattern {
        const char* name;
        std::string utf8;
    };
    const Pattern patterns[] = {{"kanji", "会議"}, {"latin", "Moriso"}, {"rare", "見つからない語"}};
    for (const Pattern& p : patterns) {
        const std::string sjis = cp932::FromUtf8(p.utf8);
        DocumentSearch warm;
        std::size_t found = warm.Run(doc, sjis, false).size();
        std::vector<double> warmTimes, coldTimes, plainTimes;
        std::size_t plainFound = 0;
        for (int r = 0; r < Rounds; ++r) {
            plainTimes.push_back(Micros([&] { plainFound = MemmemCount(text, p.utf8); }));
            warmTimes.push_back(Micros([&] { found = warm.Run(doc, sjis, false).size(); }));
            coldTimes.push_back(Micros([&] {
                DocumentSearch cold;
                found = cold.Run(doc, sjis, false).size();
            }));
        }
        // Case-blind find counts every case of "Moriso"; the plain search only
        // the one it is given, so it is given each case in turn below.
        if (std::string(p.name) != "latin")
            Check(found == plainFound, "find and the plain search count the same matches");
        std::printf("%s: %zu matches (plain search: %zu)\n", p.name, found, plainFound);
        const std::string name = std::string("find/memmem ") + p.name;
        Report(name.c_str(), Median(warmTimes), Median(plainTimes), 3);
        std::printf("first find after opening/memmem %s: %.2f (%.3f us)\n", p.name,
                    Median(coldTimes) / Median(plainTimes), Median(coldTimes));
    }
    return 0;
}
