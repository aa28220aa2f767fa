// A whole document set read as LoadDocument reads it: two bytes give the length
// of the outline file, two more that of the line file, the rest is the range
// file. The load either succeeds with a range inside the lines for every heading
// or fails with one of the program's reading messages.

#include "files/document_set.h"
#include "platform/memory_file_system.h"
#include "platform/errors.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

using namespace moriso;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    if (size < 4)
        return 0;
    const std::size_t outlineSize = data[0] | data[1] << 8;
    const std::size_t lineSize = data[2] | data[3] << 8;
    std::string_view rest(reinterpret_cast<const char*>(data) + 4, size - 4);
    const std::string_view outline = rest.substr(0, std::min(outlineSize, rest.size()));
    rest.remove_prefix(outline.size());
    const std::string_view lines = rest.substr(0, std::min(lineSize, rest.size()));
    rest.remove_prefix(lines.size());

    MemoryFileSystem fs;
    fs.files["/d/MEMO.TRR"] = std::string(outline);
    fs.files["/d/MEMO.txt"] = std::string(lines);
    fs.files["/d/MEMO.Dat"] = std::string(rest);

    LoadedDocument doc;
    try {
        // Found through the lookup by the extension's letter case.
        ReadDocumentSet(fs, "/d/MEMO", doc);
    } catch (const Exception& e) {
        static const std::set<std::string> expected = {msg::LineTooLong,
                                                       msg::FileReadError,
                                                       msg::ListIndex,
                                                       msg::ReadBeyondEnd,
                                                       msg::CannotOpenFile("/d/MEMO.Txt"),
                                                       msg::FileNotFound};
        if (expected.count(e.Message()))
            return 0;
        std::fprintf(stderr, "unexpected message: %s\n", e.what());
        std::abort();
    }
    if (doc.outline.ItemCount() < 1 || doc.outline.ItemCount() > MaxDocumentHeadings ||
        static_cast<std::int32_t>(doc.ranges.size()) != doc.outline.ItemCount()) {
        std::fprintf(stderr, "headings and ranges do not match\n");
        std::abort();
    }
    for (const NoteRange& r : doc.ranges) {
        if (r.Start < 0 || r.Count < 0 || (r.Count > 0 && r.Start + r.Count > doc.lines.Count())) {
            std::fprintf(stderr, "a range outside the lines was taken\n");
            std::abort();
        }
    }
    return 0;
}
