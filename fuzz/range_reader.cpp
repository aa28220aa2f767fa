// The range file read as LoadDocument reads it: the first byte gives the number
// of headings (1 to 256), the next two the number of note lines (0 to 511), the
// rest is the range file. The load either succeeds with every range inside the lines or fails with
// one of the range file's messages.

#include "files/document_set.h"
#include "platform/memory_file_system.h"
#include "platform/errors.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace moriso;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    if (size < 3)
        return 0;
    const int headings = 1 + data[0];
    const int lines = data[1] | (data[2] & 0x01) << 8;
    MemoryFileSystem fs;
    std::string outline, lineFile;
    for (int i = 0; i < headings; ++i)
        outline += "h\r\n";
    for (int i = 0; i < lines; ++i)
        lineFile += "l\r\n";
    fs.files["/d/set.Trr"] = outline;
    fs.files["/d/set.Txt"] = lineFile;
    fs.files["/d/set.DAT"] = std::string(reinterpret_cast<const char*>(data) + 3, size - 3);

    LoadedDocument doc;
    try {
        ReadDocumentSet(fs, "/d/set", doc);
    } catch (const Exception& e) {
        const std::string m = e.Message();
        if (m == msg::ReadBeyondEnd || m == msg::FileReadError)
            return 0;
        std::fprintf(stderr, "unexpected message: %s\n", e.what());
        std::abort();
    }
    if (static_cast<int>(doc.ranges.size()) != headings) {
        std::fprintf(stderr, "a heading without its range\n");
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
