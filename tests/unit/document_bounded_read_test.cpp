// Reading never hangs and never takes more than a valid set can hold: members
// that are FIFOs, devices, folders or link loops are refused before a byte is
// read, and a file is read only up to the block that breaks a rule, however
// large it is. Add text reads its file the same way.

#include "document_test_support.h"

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

} // namespace
