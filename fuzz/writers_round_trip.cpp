// The writers on any document the program can hold: the bytes describe the
// headings (a level step, then the note's lines of any bytes, each as the
// editor would hand it to the core: no line breaks, at most 255 bytes, through
// the core's own sjis::Storable), the document is saved with SaveDocument and
// read back with ReadDocumentSet, and must come back equal: every level,
// caption, line and range.

#include "app/memory_window.h"
#include "files/document_set.h"
#include "platform/errors.h"
#include "platform/sjis.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace moriso;

namespace {

struct Heading {
    int level;
    std::string caption;
    std::vector<std::string> note;
};

// Durability is not what this target is about; a flush only costs time.
class NoFlush final : public ForwardingFileSystem {
public:
    int StartFlush(int) override { return 0; }
    int Sync(int) override { return 0; }
    int SyncFolder(const std::string&) override { return 0; }
};

std::vector<Heading> Decode(std::string_view in) {
    std::vector<Heading> doc;
    std::size_t pos = 0;
    auto next = [&]() -> unsigned char { return pos < in.size() ? in[pos++] : 0; };
    while (pos < in.size() && doc.size() < 200) {
        const unsigned char shape = next();
        const int previous = doc.empty() ? 0 : doc.back().level;
        const int level = std::max(1, std::min(previous + 1, 1 + shape % 6));
        Heading h{level, "", {}};
        for (int lines = shape / 32; lines > 0 && pos < in.size(); --lines) {
            std::string line;
            for (int n = next(); n > 0 && pos < in.size(); --n) {
                const char c = static_cast<char>(next());
                if (c != '\r' && c != '\n')
                    line += c;
            }
            h.note.push_back(sjis::Storable(sjis::Cut(line)));
        }
        // A caption is the first line of its note as committed; an empty note's
        // caption is " " (a new heading, or one shown) or "" (an emptied note committed).
        h.caption = !h.note.empty() ? h.note.front() : (shape & 16) ? "" : " ";
        doc.push_back(std::move(h));
    }
    return doc;
}

const std::string& Base() {
    static const std::string base = [] {
        std::string dir = (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                          std::string("/moriso-fuzz-XXXXXX");
        if (!::mkdtemp(dir.data()))
            std::abort();
        return dir + "/set";
    }();
    return base;
}

[[noreturn]] void Fail(const char* what, std::size_t heading) {
    std::fprintf(stderr, "%s (heading %zu)\n", what, heading + 1);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::vector<Heading> doc =
        Decode(std::string_view(reinterpret_cast<const char*>(data), size));
    if (doc.empty())
        return 0;
    NoFlush fs;
    MemoryWindow window(fs);
    TMain& main = window.main;
    Document& held = main.Doc();
    window.note.Clear();
    held.Clear();
    std::string shape;
    std::size_t lines = 0;
    for (const Heading& h : doc) {
        shape += std::string(static_cast<std::size_t>(h.level - 1), '\t') + "x\r\n";
        lines += h.note.size();
    }
    if (lines > static_cast<std::size_t>(TStringList::MaxCount))
        return 0;
    held.olTree.LoadFromBytes(shape);
    for (std::size_t i = 0; i < doc.size(); ++i) {
        TOutlineNode& node = held.olTree.Items(static_cast<std::int32_t>(i + 1));
        node.SetText(doc[i].caption);
        node.SetData(NoteRange{static_cast<std::int16_t>(held.NoteStore->Count()),
                               static_cast<std::int16_t>(doc[i].note.size())});
        for (const std::string& line : doc[i].note)
            held.NoteStore->Add(line);
    }

    try {
        main.SaveDocument(Base());
    } catch (const Exception& e) {
        std::fprintf(stderr, "the save failed: %s\n", e.what());
        std::abort();
    }
    LoadedDocument back;
    try {
        ReadDocumentSet(fs, Base(), back);
    } catch (const Exception& e) {
        std::fprintf(stderr, "the saved set does not load: %s\n", e.what());
        std::abort();
    }
    if (static_cast<std::size_t>(back.outline.ItemCount()) != doc.size())
        Fail("another number of headings", doc.size());
    int start = 0;
    for (std::size_t i = 0; i < doc.size(); ++i) {
        const TOutlineNode& node = back.outline.Items(static_cast<std::int32_t>(i + 1));
        if (node.Level() != doc[i].level)
            Fail("another level", i);
        if (node.Text() != doc[i].caption)
            Fail("another caption", i);
        const NoteRange& range = back.ranges[i];
        if (range.Start != start || range.Count != static_cast<int>(doc[i].note.size()))
            Fail("another range", i);
        for (int j = 0; j < range.Count; ++j)
            if (back.lines[range.Start + j] != doc[i].note[static_cast<std::size_t>(j)])
                Fail("another note line", i);
        start += range.Count;
    }
    return 0;
}
