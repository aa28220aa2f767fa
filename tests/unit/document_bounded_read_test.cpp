// Reading never hangs and never takes more than a valid set can hold: members
// that are FIFOs, devices, folders or link loops are refused before a byte is
// read, and a file is read only up to the block that breaks a rule, however
// large it is. Add text reads its file the same way. A file system that hands
// over fewer bytes a read than asked for gives the same document.

#include "document_test_support.h"

#include "files/document_set.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace moriso;
using namespace moriso::testing;

namespace {

const SetBytes Example = {
    "A\r\n\tB\r\n \r\n",
    "A\r\na1\r\nB\r\n",
    std::string("\x00\x00\x02\x00\x02\x00\x01\x00\x03\x00\x00\x00", 12),
};

// Kills the test binary instead of letting a read that blocks hang the run.
struct Watchdog {
    Watchdog() { ::alarm(20); }
    ~Watchdog() { ::alarm(0); }
};

struct BoundedReadTest : ::testing::Test {
    ScratchFolder folder;
    const std::string base = folder / MemoFolder;
    FaultFileSystem fs;
    MemoryApp app{fs};

    // Loads `base` through `fs`; the failures shown.
    std::vector<std::string> Load() {
        app.Run([&] { app.main.LoadDocument(base); });
        return TakeFailures(app);
    }
    // Replaces one member of the example set by `make(path)`.
    void Member(const char* ext, const std::function<void(const std::string&)>& make) {
        WriteSet(base, Example);
        std::filesystem::remove(base + ext);
        make(base + ext);
    }
    long long BytesReadOf(const char* ext) {
        long long n = 0;
        for (const auto& [path, bytes] : fs.bytesRead)
            if (EndsWith(path, ext))
                n += bytes;
        return n;
    }
};

std::vector<std::string> Shown(const std::string& message) {
    return {message + "。"};
}

void MakeFifo(const std::string& path) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
}
void LinkToDevZero(const std::string& path) {
    std::filesystem::create_symlink("/dev/zero", path);
}
void MakeFolder(const std::string& path) {
    std::filesystem::create_directory(path);
}
void MakeLinkLoop(const std::string& path) {
    std::filesystem::create_symlink(NameOf(path), path);
}

TEST_F(BoundedReadTest, AMemberThatIsNoRegularFileCannotBeOpened) {
    Watchdog watchdog;
    const std::vector<std::pair<const char*, void (*)(const std::string&)>> kinds = {
        {"FIFO", MakeFifo},
        {"link to /dev/zero", LinkToDevZero},
        {"folder", MakeFolder},
        {"link loop", MakeLinkLoop},
    };
    for (const char* ext : {".Trr", ".Txt", ".DAT"}) {
        for (const auto& [kind, make] : kinds) {
            Member(ext, make);
            Install(app, {{1, "kept", {"kept"}}});
            app.path.SetText("NewFile");
            EXPECT_EQ(Load(), Shown(msg::CannotOpenFile(base + ext))) << ext << " " << kind;
            EXPECT_EQ(Snapshot(app), (HeadingList{{1, "kept", {"kept"}}})) << ext << " " << kind;
            EXPECT_EQ(app.path.Text(), "NewFile");
            EXPECT_EQ(BytesReadOf(ext), 0) << ext << " " << kind;
            std::filesystem::remove(base + ext);
        }
    }
}

TEST_F(BoundedReadTest, AHugeMemberIsReadOnlyToTheBlockThatBreaksARule) {
    // Past its limit every file fails with the message of the rule it breaks,
    // having read at most the limit and one piece more.
    constexpr long long Piece = 64 * 1024 + 4096;
    constexpr long long GiB = 1LL << 30;
    struct Case {
        const char* name;
        const char* ext;
        std::function<void(const std::string&)> make;
        std::string message; // empty: the set loads
        long long mostRead;
    };
    auto sparse = [](std::string head) {
        return [head](const std::string& path) {
            WriteBytes(path, head);
            ASSERT_EQ(::truncate(path.c_str(), GiB), 0);
        };
    };
    std::string lines4096;
    while (lines4096.size() < 4096)
        lines4096 += "a\r\n";
    std::string headings;
    for (int i = 0; i < 32768; ++i)
        headings += "x\r\n";
    std::string manyLines;
    for (int i = 0; i < 20000; ++i)
        manyLines += "line\r\n";
    const std::vector<Case> cases = {
        {"a line file of 1 GiB whose second block holds no LF", ".Txt", sparse(lines4096),
         msg::LineTooLong, 4096 + Piece},
        {"an outline file of 1 GiB whose first block holds no CR", ".Trr", sparse(""),
         msg::LineTooLong, Piece},
        {"an outline file of more headings than a set holds", ".Trr",
         [&](const std::string& p) { WriteBytes(p, headings + headings); }, msg::FileReadError,
         32768 * 3 + Piece},
        {"a line file of more lines than the store holds", ".Txt",
         [&](const std::string& p) { WriteBytes(p, manyLines); }, msg::ListIndex,
         16369 * 6 + Piece},
        {"a range file of 1 GiB", ".DAT", sparse(Example.ranges), "", 64 * 1024},
    };
    for (const Case& c : cases) {
        Member(c.ext, c.make);
        fs.bytesRead.clear();
        const std::vector<std::string> shown = Load();
        if (c.message.empty())
            EXPECT_TRUE(shown.empty()) << c.name;
        else
            EXPECT_EQ(shown, Shown(c.message)) << c.name;
        EXPECT_LE(BytesReadOf(c.ext), c.mostRead) << c.name;
        std::filesystem::remove(base + c.ext);
    }
}

TEST_F(BoundedReadTest, AddTextRefusesWhatIsNoRegularFile) {
    Watchdog watchdog;
    const std::string fifo = folder / "fifo.txt";
    MakeFifo(fifo);
    for (const std::string& file : {fifo, std::string("/dev/zero"), folder.Path()}) {
        app.openDialog.Answer(file);
        app.TypeNote("note");
        app.Run(&TMain::mnAddClick);
        EXPECT_EQ(TakeFailures(app), Shown(msg::CannotOpenFile(file))) << file;
        EXPECT_EQ(app.note.Text(), "note") << file;
        app.note.Clear();
    }
}

// Hands over at most `most` bytes a read, as a pipe, a network file system or
// a FUSE mount may, however many are asked for.
class ShortReads : public ForwardingFileSystem {
public:
    explicit ShortReads(std::size_t most) : most_(most) {}
    long Read(int fd, void* buffer, std::size_t size) override {
        return ForwardingFileSystem::Read(fd, buffer, std::min(size, most_));
    }

private:
    std::size_t most_;
};

// A set whose outline and line files each span many blocks and more than one
// piece, with what the readers cut, skip and stop at: captions and lines of
// more than 255 bytes in double-byte characters, NUL bytes, all three line
// ends, and Ctrl+Z with bytes after it.
SetBytes ManyBlocks(int& lineCount) {
    SetBytes set;
    lineCount = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string caption = Midashi + std::to_string(i) + std::string(i % 37, 'c');
        if (i % 700 == 5) {
            caption.clear();
            while (caption.size() < 300)
                caption += So;
        }
        set.outline += std::string(static_cast<std::size_t>(i % 3), '\t') + caption + "\r\n";
        const int count = i % 4;
        set.ranges += Records({{lineCount, count}});
        for (int j = 0; j < count; ++j, ++lineCount) {
            std::string line = Honbun + std::to_string(lineCount) +
                               std::string(static_cast<std::size_t>(j * 9 + lineCount % 40), 'n');
            if (lineCount % 11 == 0)
                line.insert(2, std::string(1, '\0'));
            if (lineCount % 1000 == 7)
                line += std::string(280, 'L');
            const char* const ends[] = {"\r\n", "\n", "\r"};
            set.lines += line + ends[lineCount % 3];
        }
    }
    set.outline += "\x1A"
                   "after the end\r\n";
    set.lines += "\x1A"
                 "after the end\r\n";
    set.ranges += Records({{0, 1}});
    return set;
}

// Everything a read of the set under `base` gives, or the message it fails with.
std::string ReadThrough(IFileSystem& fs, const std::string& base) {
    LoadedDocument doc;
    SetReadReport report;
    try {
        ReadDocumentSet(fs, base, doc, &report);
    } catch (const Exception& e) {
        return "fails: " + e.Message();
    }
    std::string out = doc.outline.SaveToBytes() + "lines:";
    for (const std::string& line : doc.lines.Lines())
        out += line + "\n";
    for (const NoteRange& r : doc.ranges)
        out += " " + std::to_string(r.Start) + "+" + std::to_string(r.Count);
    for (const ReadReport* part : {&report.outline, &report.lines}) {
        out += " cuts:";
        for (const ReadReport::Cut& cut : part->cuts)
            out += " " + std::to_string(cut.index) + "/" + std::to_string(cut.bytes) + "/" +
                   std::to_string(cut.kept);
        out += " NULs: " + std::to_string(part->skippedNuls);
    }
    return out + " range file: " + std::to_string(report.rangeFileBytes);
}

TEST(ShortReadsTest, AFileSystemThatHandsOverFewerBytesGivesTheSameDocument) {
    int lineCount = 0;
    const SetBytes many = ManyBlocks(lineCount);
    // More than one piece of 64 KiB each.
    ASSERT_GT(many.outline.size(), 68 * 1024u);
    ASSERT_GT(many.lines.size(), 68 * 1024u);
    std::string noLf(4098, '\n');
    for (std::size_t i = 0; i + 1 < noLf.size(); i += 2)
        noLf[i] = 'a';
    noLf += std::string(5000, 'x');
    const struct {
        const char* name;
        SetBytes set;
        std::string fails; // the whole read's message; empty: it loads
    } cases[] = {
        {"a set of many blocks", many, ""},
        {"a line file whose second block holds no LF",
         {Example.outline, noLf, Example.ranges},
         msg::LineTooLong},
        {"an outline file whose first block holds no CR",
         {std::string(5000, 'x'), Example.lines, Example.ranges},
         msg::LineTooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        const std::string base = folder / MemoFolder;
        WriteSet(base, c.set);
        const std::string whole = ReadThrough(SystemFileSystem(), base);
        if (c.fails.empty()) {
            // What the readers cut and skipped is in what is compared.
            LoadedDocument doc;
            SetReadReport report;
            ReadDocumentSet(SystemFileSystem(), base, doc, &report);
            EXPECT_EQ(doc.outline.ItemCount(), 3000);
            EXPECT_EQ(doc.lines.Count(), lineCount);
            EXPECT_EQ(report.outline.cuts.size(), 5u);
            EXPECT_EQ(report.lines.cuts.size(), 5u);
            EXPECT_GT(report.lines.skippedNuls, 0u);
        } else {
            EXPECT_EQ(whole, "fails: " + c.fails);
        }
        for (const std::size_t most : {1u, 1000u, 4095u, 4097u}) {
            ShortReads fs(most);
            EXPECT_EQ(ReadThrough(fs, base), whole) << most << " bytes a read";
        }
    }
}

} // namespace
