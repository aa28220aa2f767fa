// moriso-doc's export and import of the largest document in each format against
// plain I/O on the same bytes. Export: reading the set, converting and writing
// the file, against reading the set's bytes and writing the file's bytes plainly.
// Import: reading the file, parsing, converting and saving the set (the atomic
// save), against reading the file's bytes and writing the set's bytes the plain
// durable way (each file flushed to the disk, the folder flushed once). Then
// the import of inputs of 64 and 256 MiB that change at every character (bytes
// that are no UTF-8, characters code page 932 lacks), which must cost time
// linear in their size: the ratio of the two should stay near 4. Prints the
// ratios measured in this run.

#include "bench_rig.h"
#include "cli/doc_set.h"
#include "cli/formats.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace moriso::doc;
using moriso::bench::Check;
using moriso::bench::Median;

namespace {

constexpr int Headings = 32767;
constexpr int NoteLines = 16368;

// 32767 headings nested up to five levels deep; the first 16368 carry a one-line
// note of Japanese text with some Markdown and XML markup in it, so that the
// store is full and the writers have something to escape.
DocOutline LargestDocument() {
    const std::string text = "\x8C\xA9\x8F\x6F\x82\xB5 <*" // 見出し <*
                             "\x96\x7B\x95\xB6 & #";       // 本文 & #
    DocOutline doc;
    for (int i = 0; i < Headings; ++i) {
        DocHeading h{i % 5 + 1, " ", {}};
        if (i < NoteLines) {
            h.caption = text + std::to_string(i) + " " + text;
            h.note.push_back(h.caption);
        }
        doc.headings.push_back(std::move(h));
    }
    return doc;
}

double TimeMs(const std::function<void()>& step) {
    return moriso::bench::Micros(step) / 1000.0;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes, bool flush) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    Check(f != nullptr, "open");
    Check(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size(), "write");
    if (flush)
        Check(std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0, "flush");
    std::fclose(f);
}

void SyncFolder(const std::string& folder) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    Check(dir >= 0 && ::fsync(dir) == 0, "folder flush");
    ::close(dir);
}

std::string WriteChecked(const Format& format, const DocOutline& doc) {
    std::vector<Notice> notices;
    std::string text = format.Write(doc, notices);
    Check(notices.empty(), "no notices");
    return text;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("moriso-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string base = (folder / "largest").string();
    const std::string copy = (folder / "copy").string();
    const std::string plain = (folder / "plain").string();
    WriteDocumentSet(moriso::SystemFileSystem(), LargestDocument(), base);
    const std::string set[3] = {ReadFile(base + ".Trr"), ReadFile(base + ".Txt"),
                                ReadFile(base + ".DAT")};
    static const char* const extensions[] = {".Trr", ".Txt", ".DAT"};

    std::printf("%d headings, %d note lines, median of %d rounds\n", Headings, NoteLines, rounds);
    for (const Format* each : Formats()) {
        const Format& format = *each;
        const std::string nameText(format.Name());
        const char* const name = nameText.c_str();
        const std::string file = (folder / (std::string("export.") + name)).string();
        const std::string plainFile = (folder / (std::string("plain.") + name)).string();
        std::vector<double> exportMs, plainExportMs, importMs, plainImportMs;
        std::size_t bytes = 0;
        for (int r = 0; r < rounds; ++r) {
            exportMs.push_back(TimeMs([&] {
                const std::string text = WriteChecked(format, ReadDocumentSet(moriso::SystemFileSystem(), base));
                WriteFile(file, text, false);
                bytes = text.size();
            }));
            const std::string text = ReadFile(file);
            plainExportMs.push_back(TimeMs([&] {
                std::size_t read = 0;
                for (const char* ext : extensions)
                    read += ReadFile(base + ext).size();
                Check(read > 0, "plain read");
                WriteFile(plainFile, text, false);
            }));
            importMs.push_back(TimeMs([&] {
                std::vector<Notice> notices;
                WriteDocumentSet(moriso::SystemFileSystem(),
                                 ImportHeadings(format.Read(ReadFile(file)), notices), copy);
                Check(notices.empty(), "no notices on import");
            }));
            plainImportMs.push_back(TimeMs([&] {
                Check(ReadFile(file).size() == bytes, "plain read of the file");
                for (int i = 0; i < 3; ++i)
                    WriteFile(plain + extensions[i], set[i], true);
                SyncFolder(folder.string());
            }));
            for (int i = 0; i < 3; ++i)
                Check(ReadFile(copy + extensions[i]) == set[i], "import gives the same set");
        }
        const double e = Median(exportMs), pe = Median(plainExportMs);
        const double i = Median(importMs), pi = Median(plainImportMs);
        std::printf("%-8s %9zu bytes\n", name, bytes);
        std::printf("  export %9.2f ms vs plain %8.2f ms  ratio export %s: %.2f\n", e, pe, name,
                    e / pe);
        std::printf("  import %9.2f ms vs plain %8.2f ms  ratio import %s: %.2f\n", i, pi, name,
                    i / pi);
    }

    // Inputs as large as moriso-doc reads, each refused as too large for a
    // document once read, after the report of the first places.
    const auto hostile = [](std::string_view format, std::size_t size) {
        const std::string emoji = "\xF0\x9F\x98\x80";
        std::string body;
        body.reserve(size);
        if (format == "markdown") {
            body = "# h\n\n";
            body.append(size - body.size(), '\xFF');
            return body;
        }
        if (format == "opml-html") {
            // Markup in "text" that never closes: a reference without its ";", a
            // comment without its "-->", a tag with its quote left open.
            body = R"(<opml version="2.0"><body><outline text=")";
            while (body.size() + 64 < size)
                body += "&amp;&lt;!--&lt;a '";
            body += R"("/></body></opml>)";
            return body;
        }
        const bool json = format == "json";
        body = json ? R"({"headings":[{"level":1,"caption":"a","note":[")"
                    : R"(<opml version="2.0"><body><outline text="a" _note=")";
        while (body.size() + 64 < size)
            body += emoji;
        body += json ? R"("]}]})" : R"("/></body></opml>)";
        return body;
    };
    std::vector<std::pair<std::string, const Format*>> inputs;
    for (const Format* each : Formats())
        inputs.emplace_back(each->Name(), each);
    inputs.emplace_back("opml-html", FormatNamed("opml"));
    for (const auto& [name, each] : inputs) {
        const Format& format = *each;
        double ms[2] = {};
        const std::size_t sizes[2] = {std::size_t{64} << 20, std::size_t{256} << 20};
        for (int k = 0; k < 2; ++k) {
            const std::string input = hostile(name, sizes[k]);
            ms[k] = TimeMs([&] {
                std::vector<Notice> notices;
                try {
                    ImportHeadings(format.Read(input), notices);
                } catch (const ImportError&) {
                }
                Check(notices.size() <= MaxNoticePlaces + 1, "a bounded report");
            });
        }
        std::printf("%-8s import of 64 MiB %8.0f ms, of 256 MiB %8.0f ms  ratio 256/64 %s: %.2f "
                    "(target <= 5)\n",
                    name.c_str(), ms[0], ms[1], name.c_str(), ms[1] / ms[0]);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
