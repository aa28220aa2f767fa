// TStringList: its capacity, and the reading rules of LoadFromFile (line ends,
// Ctrl+Z, the 255-byte cut, NUL, and the 4096-byte blocks).

#include "platform/errors.h"
#include "platform/string_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace moriso;

namespace {

const std::string So = "\x83\x5c"; // ソ: its trail byte is "\"

std::vector<std::string> Read(const std::string& bytes) {
    TStringList list;
    list.LoadFromBytes(bytes);
    return list.Lines();
}

TEST(StringList, TheCapacityIs16368LinesAndARefusedAddChangesNothing) {
    TStringList list;
    for (int i = 0; i < TStringList::MaxCount; ++i)
        list.Add(std::to_string(i));
    ASSERT_EQ(list.Count(), 16368);
    try {
        list.Add("one too many");
        ADD_FAILURE() << "the 16369th line was taken";
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), msg::ListIndex);
    }
    EXPECT_EQ(list.Count(), 16368);
    EXPECT_EQ(list.Strings(16367), "16367");
}

TEST(StringList, AddStringsKeepsTheLinesAddedBeforeTheCapacity) {
    TStringList full;
    for (int i = 0; i < TStringList::MaxCount - 1; ++i)
        full.Add("x");
    TStringList more;
    more.Add("a");
    more.Add("b");
    EXPECT_THROW(full.AddStrings(more), EListError);
    EXPECT_EQ(full.Count(), TStringList::MaxCount);
    EXPECT_EQ(full.Strings(TStringList::MaxCount - 1), "a");
}

TEST(StringList, StringsOutsideTheListRaiseTheIndexError) {
    TStringList list;
    list.Add("only");
    for (int index : {-1, 1, 100}) {
        SCOPED_TRACE(index);
        try {
            (void)list.Strings(index);
            ADD_FAILURE() << "no error";
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), msg::ListIndex);
        }
    }
}

TEST(StringListLoad, LineEndsCtrlZAndTheCut) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"empty file", "", {}},
        {"last line without a break", "a", {"a"}},
        {"a final break adds no line", "a\r\n", {"a"}},
        {"CR LF, LF and CR mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"empty lines", "\r\n\n\r", {"", "", ""}},
        {"CR before CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"LF before CR", "a\n\rb", {"a", "", "b"}},
        {"Ctrl+Z ends the text",
         "ab\x1a"
         "cd\r\nef",
         {"ab"}},
        {"Ctrl+Z first",
         "\x1a"
         "ab",
         {}},
        {"Ctrl+Z after a break",
         "ab\r\n\x1a"
         "cd",
         {"ab"}},
        {"control characters stay", "a\tb\x01\x7f", {"a\tb\x01\x7f"}},
        {"NUL bytes are skipped", std::string("a\0b\r\n\0c", 7), {"ab", "c"}},
        {"NULs after the last break add no line", std::string("ab\r\n\0\0", 6), {"ab"}},
        {"a line of NULs is an empty line", std::string("\0\r\nb", 4), {"", "b"}},
        {"300 bytes keep 255", std::string(300, 'x') + "\r\ny", {std::string(255, 'x'), "y"}},
        {"the cut never splits a double-byte character",
         std::string(254, 'x') + So + "z",
         {std::string(254, 'x')}},
        {"a double-byte character ending at byte 255 stays",
         std::string(253, 'x') + So + "z",
         {std::string(253, 'x') + So}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(c.bytes), c.lines);
    }
}

TEST(StringListLoad, BlocksOf4096BytesEachStartAfterTheLastLfOfTheOneBefore) {
    struct Case {
        const char* name;
        std::string bytes;
        bool tooLong;
        std::size_t lines;
    };
    const std::string a(4095, 'a');
    const std::vector<Case> cases = {
        {"4095 bytes without LF are no full block", a, false, 1},
        {"4096 bytes without LF", a + "a", true, 0},
        {"an LF only as a block's first byte", "\n" + a, true, 0},
        {"lines of 3000 bytes cross block boundaries",
         std::string(3000, 'a') + "\n" + std::string(3000, 'b') + "\n" + std::string(3000, 'c'),
         false, 3},
        {"a line of 4095 bytes after a block's last LF", "x\n" + a + "\n", false, 2},
        {"a line of 4096 bytes after a block's last LF", "x\n" + a + "a\n", true, 0},
        {"lone CR line ends beyond 4096 bytes",
         [] {
             std::string s;
             for (int i = 0; i < 1100; ++i)
                 s += "abc\r";
             return s;
         }(),
         true, 0},
        {"lone CR line ends within 4096 bytes", "abc\rdef\r", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStringList list;
        list.Add("before");
        if (c.tooLong) {
            try {
                list.LoadFromBytes(c.bytes);
                ADD_FAILURE() << "loaded";
            } catch (const EStreamError& e) {
                EXPECT_EQ(e.Message(), msg::LineTooLong);
            }
            EXPECT_EQ(list.Lines(), std::vector<std::string>{"before"}) << "no line delivered";
        } else {
            list.LoadFromBytes(c.bytes);
            EXPECT_EQ(list.Count(), static_cast<int>(c.lines));
        }
    }
}

struct StringListFileTest : ::testing::Test {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("moriso_string_list_" +
         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    StringListFileTest() { std::filesystem::create_directories(dir); }
    ~StringListFileTest() override { std::filesystem::remove_all(dir); }

    std::string File(const std::string& name, const std::string& bytes) {
        const std::filesystem::path path = dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
};

TEST_F(StringListFileTest, LoadFromFileReplacesTheLinesWithTheFiles) {
    TStringList list;
    list.Add("old");
    list.LoadFromFile(File("text.txt", "one\r\ntwo\n" + So + "\r"));
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"one", "two", So}));
}

TEST_F(StringListFileTest, AFileThatCannotBeOpenedIsNamedAsGiven) {
    const std::filesystem::path original = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    for (const std::string& name :
         {std::string("missing.txt"), (dir / "nowhere/x.txt").string(), dir.string()}) {
        SCOPED_TRACE(name);
        TStringList list;
        list.Add("kept");
        try {
            list.LoadFromFile(name);
            ADD_FAILURE() << "opened";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Message(), "ファイル " + name + " は開けません");
        }
        EXPECT_EQ(list.Lines(), std::vector<std::string>{"kept"});
    }
    std::filesystem::current_path(original);
}

TEST_F(StringListFileTest, AFileOfMoreLinesThanTheCapacityLoadsNothing) {
    std::string bytes;
    for (int i = 0; i <= TStringList::MaxCount; ++i)
        bytes += "l\r\n";
    TStringList list;
    list.Add("kept");
    EXPECT_THROW(list.LoadFromFile(File("many.txt", bytes)), EListError);
    EXPECT_EQ(list.Lines(), std::vector<std::string>{"kept"});

    bytes.resize(bytes.size() - 3);
    list.LoadFromFile(File("just.txt", bytes));
    EXPECT_EQ(list.Count(), TStringList::MaxCount);
}

} // namespace
