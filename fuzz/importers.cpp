// moriso-doc's readers on any input: the first byte picks JSON, OPML or
// Markdown, the rest is the file. The import either refuses the input with an
// ImportError or gives a document within the format's limits, and that document
// comes back unchanged through JSON, which carries every document exactly.

#include "cli/formats.h"
#include "cli/import_text.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace moriso::doc;

namespace {

void Fail(const char* what) {
    std::fprintf(stderr, "importers: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    if (size < 1)
        return 0;
    const Format& format = *Formats()[data[0] % Formats().size()];
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    DocOutline doc;
    std::vector<Notice> notices;
    try {
        doc = ImportHeadings(format.Read(text), notices);
    } catch (const ImportError&) {
        return 0;
    }
    std::size_t lines = 0;
    int previous = 0;
    for (const DocHeading& h : doc.headings) {
        if (h.level < 1 || h.level > previous + 1 || h.level > MaxLevel)
            Fail("a level out of order");
        previous = h.level;
        if (h.caption.size() > 255)
            Fail("a caption too long");
        for (const std::string& line : h.note)
            if (line.size() > 255 || line.find_first_of(std::string("\r\n\x1A\0", 4)) !=
                                         std::string::npos)
                Fail("a note line the line file cannot carry");
        lines += h.note.size();
    }
    if (doc.headings.empty() || doc.headings.size() > 32767 || lines > 16368)
        Fail("a document beyond the format's limits");

    std::vector<Notice> again;
    const Format& json = *FormatNamed("json");
    const DocOutline back = ImportHeadings(json.Read(json.Write(doc, again)), again);
    if (!again.empty() || back.headings != doc.headings)
        Fail("the document did not come back through JSON");
    return 0;
}
