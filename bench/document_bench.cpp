// Saving and loading the largest document against plain I/O on the same data:
// the set-atomic save (WriteDocumentSet) against the plain durable replacement
// of three files, SaveDocument as a whole against the same, and LoadDocument
// against reading the files line by line. Prints the ratios measured in this run.

#include "bench_rig.h"
#include "files/document_set.h"
#include "files/formats.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace moriso;
using moriso::bench::Check;
using moriso::bench::Rig;

namespace {

constexpr int Headings = 32767;
constexpr int NoteLines = 16368;

// 32767 headings nested up to five levels deep; the first 16368 headings carry a
// one-line note of Japanese text, so that the store is full.
void BuildLargestDocument(Document& doc) {
    doc.Clear();
    std::string outline;
    const std::string kanji = "\x8C\xA9\x8F\x6F\x82\xB5\x96\x7B\x95\xB6"; // 見出し本文
    for (int i = 0; i < Headings; ++i)
        outline += std::string(static_cast<std::size_t>(i % 5), '\t') + "x\r\n";
    doc.olTree.LoadFromBytes(outline);
    for (int i = 1; i <= Headings; ++i) {
        NoteRange range;
        range.Start = static_cast<std::int16_t>(doc.NoteStore->Count());
        range.Count = 0;
        std::string caption = " ";
        if (doc.NoteStore->Count() < NoteLines) {
            caption = kanji + " " + std::to_string(i) + " " + kanji;
            doc.NoteStore->Add(caption);
            range.Count = 1;
        }
        doc.olTree.Items(i).SetText(caption);
        doc.olTree.Items(i).SetData(range);
    }
    Check(doc.olTree.ItemCount() == Headings && doc.NoteStore->Count() == NoteLines,
          "document built");
}

using Clock = std::chrono::steady_clock;

double TimeMs(const std::function<void()>& step) {
    const auto start = Clock::now();
    step();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The plain durable way of replacing three files: each written to a temporary
// beside it, flushed to the disk and renamed over its target, and the folder
// flushed once at the end. It formats the line and range files from the same
// lines and ranges as WriteDocumentSet does, so that the two differ only in how
// they put the files on the disk.
void PlainReplace(const std::string& base, const std::string& outline, const TStringList& lines,
                  const std::vector<NoteRange>& ranges) {
    std::string rangeBytes;
    rangeBytes.reserve(ranges.size() * RangeRecordSize);
    for (const NoteRange& range : ranges) {
        const auto record = EncodeRange(range);
        rangeBytes.append(reinterpret_cast<const char*>(record.data()), record.size());
    }
    const std::string files[3] = {outline, LineFileBytes(lines), rangeBytes};
    static const char* const extensions[] = {".Trr", ".Txt", ".DAT"};
    for (int i = 0; i < 3; ++i) {
        const std::string target = base + extensions[i];
        const std::string temp = target + ".tmp";
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        Check(fd >= 0, "plain open");
        Check(::write(fd, files[i].data(), files[i].size()) ==
                  static_cast<ssize_t>(files[i].size()),
              "plain write");
        Check(::fsync(fd) == 0, "plain flush");
        ::close(fd);
        Check(::rename(temp.c_str(), target.c_str()) == 0, "plain rename");
    }
    const int dir =
        ::open(std::filesystem::path(base).parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    Check(dir >= 0 && ::fsync(dir) == 0, "plain folder flush");
    ::close(dir);
}

// The plain program's load: the text files line by line, the range file record by record.
std::size_t PlainRead(const std::string& base) {
    std::vector<std::string> outline, lines;
    std::string line;
    std::ifstream trr(base + ".Trr", std::ios::binary);
    while (std::getline(trr, line))
        outline.push_back(line);
    std::ifstream txt(base + ".Txt", std::ios::binary);
    while (std::getline(txt, line))
        lines.push_back(line);
    std::vector<NoteRange> ranges;
    std::FILE* dat = std::fopen((base + ".DAT").c_str(), "rb");
    Check(dat != nullptr, "plain open range file");
    NoteRange r;
    while (std::fread(&r, sizeof r, 1, dat) == 1)
        ranges.push_back(r);
    std::fclose(dat);
    benchmark::DoNotOptimize(outline.data());
    benchmark::DoNotOptimize(lines.data());
    return outline.size() + lines.size() + ranges.size();
}

void Report(const char* name, double ours, double plain, double target) {
    std::printf("%-14s %9.2f ms vs plain %9.2f ms\n", name, ours, plain);
    std::printf("ratio %s: %.2f (target <= %g)\n", name, ours / plain, target);
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("moriso-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string base = (folder / "largest").string();
    const std::string plainBase = (folder / "plain").string();

    Rig rig;
    rig.note.Clear();
    BuildLargestDocument(rig.main.Doc());
    rig.main.ShowNote();
    rig.main.SaveDocument(base);
    static const char* const extensionsOf[] = {".Trr", ".Txt", ".DAT"};
    const std::string bytes[3] = {ReadFile(base + ".Trr"), ReadFile(base + ".Txt"),
                                  ReadFile(base + ".DAT")};
    std::printf("document: %d headings, %d note lines; files of %zu, %zu and %zu bytes\n", Headings,
                NoteLines, bytes[0].size(), bytes[1].size(), bytes[2].size());

    // What SaveDocument hands to WriteDocumentSet, taken once.
    std::vector<NoteRange> ranges;
    for (std::int32_t i = 1; i <= Headings; ++i)
        ranges.push_back(rig.main.Doc().RangeOf(i));
    const std::string outline = bytes[0];
    const TStringList lines = *rig.main.Doc().NoteStore; // a save replaces the store

    std::vector<double> write, plainWrite, save, load, plainLoad;
    for (int r = 0; r < rounds; ++r) {
        write.push_back(
            TimeMs([&] { WriteDocumentSet(SystemFileSystem(), base, outline, lines, ranges); }));
        plainWrite.push_back(TimeMs([&] { PlainReplace(plainBase, outline, lines, ranges); }));
        save.push_back(TimeMs([&] {
            rig.main.MarkModified();
            rig.main.SaveDocument(base);
        }));
        Rig reader;
        load.push_back(TimeMs([&] { reader.main.LoadDocument(base); }));
        Check(reader.main.Doc().olTree.ItemCount() == Headings &&
                  reader.main.Doc().NoteStore->Count() == NoteLines,
              "document loaded");
        plainLoad.push_back(
            TimeMs([&] { Check(PlainRead(plainBase) == 2 * Headings + NoteLines, "plain read"); }));
    }
    for (int i = 0; i < 3; ++i)
        Check(ReadFile(plainBase + extensionsOf[i]) == bytes[i], "same bytes");

    // The set-atomic save takes the set's lock, hashes what it writes for the
    // commit marker, checks that every rename can be made, flushes each file
    // (the three flushes overlap), and the folder three times: for the
    // temporaries' names before the commit marker, for the marker before the
    // renames, and for the renames before the marker goes.
    Report("set-atomic save", Median(write), Median(plainWrite), 1.5);
    // SaveDocument on top of it commits the editor, compacts the store and builds
    // the outline file and the range records from the headings.
    std::printf("SaveDocument   %9.2f ms, %.2f x the plain replacement\n", Median(save),
                Median(save) / Median(plainWrite));
    Report("LoadDocument", Median(load), Median(plainLoad), 2);
    std::filesystem::remove_all(folder);
    return 0;
}
