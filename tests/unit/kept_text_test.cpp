// Nothing a user types or brings in is lost without a word, through the
// in-memory window: long lines kept whole, text files read in their own
// encoding, the document's limits refusing before anything changes, and text
// still being composed with an input method committed before every command.

#include "document_test_support.h"

#include "platform/cp932.h"
#include "platform/errors.h"
#include "platform/sjis.h"
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace moriso;
using namespace moriso::testing;

namespace {

const std::string A = "\x82\xA0"; // あ

std::string Numbered(int lines, const std::string& tag) {
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += tag + " " + std::to_string(i) + "\r\n";
    return text;
}

// Joins the lines, as the user reads them when the split points are ignored.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line;
    return text;
}

struct KeptTextTest : ::testing::Test {
    ScratchFolder folder;
    MemoryApp app;
    TMain& main = app.main;

    std::string File(const std::string& name, const std::string& bytes) {
        const std::string path = folder / name;
        WriteBytes(path, bytes);
        return path;
    }
    void AddText(const std::string& path) {
        app.openDialog.Answer(path);
        app.Run(&TMain::mnAddClick);
    }
};

// A paragraph longer than a store line (154 double-byte characters, 308 bytes)
// is kept whole, whichever way it enters the note, in lines of at most 255
// bytes that never split a character, and the notice says so.
TEST_F(KeptTextTest, ALongLineIsSplitNeverCutWhicheverWayItEnters) {
    std::string paragraph = "a"; // puts a character across byte 255
    for (int i = 0; i < 154; ++i)
        paragraph += A;
    const std::vector<std::string> pieces = {paragraph.substr(0, 255),
                                             paragraph.substr(255)};
    ASSERT_EQ(pieces[0].size(), 255u);
    ASSERT_EQ(sjis::CutLength(pieces[0]), 255u) << "the first piece ends on a whole character";

    const std::vector<std::pair<const char*, std::function<void(KeptTextTest&)>>> ways = {
        {"typed", [&](KeptTextTest& t) { t.app.TypeNote(paragraph); }},
        {"pasted",
         [&](KeptTextTest& t) {
             t.app.clipboard.SetText(paragraph);
             t.app.FocusNoteByUser();
             t.app.Run(&TMain::mnPasteClick);
         }},
        {"composed",
         [&](KeptTextTest& t) {
             t.app.FocusNoteByUser();
             t.app.note.Compose(paragraph);
             t.app.note.CommitComposition();
         }},
        {"added from a file", [&](KeptTextTest& t) { t.AddText(t.File("long.txt", paragraph)); }},
    };
    for (const auto& [name, enter] : ways) {
        SCOPED_TRACE(name);
        KeptTextTest& t = *this;
        t.app.Run(&TMain::ResetToNewDocument);
        enter(t);
        t.app.Run(&TMain::mnAddNodeClick); // commits the note
        ASSERT_TRUE(t.app.failures.shown.empty()) << t.app.failures.shown.front();
        EXPECT_EQ(t.app.StoredNote(1), pieces);
        EXPECT_EQ(t.app.Caption(1), pieces[0]);
        EXPECT_EQ(t.app.note.Notices(), std::vector<std::string>{msg::LongLinesSplit(2)});
        t.app.note.DismissNotice();
    }

    // Saved and read back, the note is the same paragraph.
    app.Run([&] { main.SaveDocument(folder / "long"); });
    MemoryApp reader;
    reader.Run([&] { reader.main.LoadDocument(folder / "long"); });
    EXPECT_EQ(Joined(reader.StoredNote(1)), paragraph);
}

// Lines a document's files hold longer than a line may be are cut by the
// reader, as they always were; the user is told which headings, at once.
TEST_F(KeptTextTest, OpeningFilesWithLongerLinesNamesTheHeadingsCut) {
    WriteSet(folder / "old", {"one\r\ntwo\r\nthree\r\n",
                              "one\r\n" + std::string(300, 'x') + "\r\nthree\r\n" +
                                  std::string(256, 'y') + "\r\n",
                              Records({{0, 1}, {1, 1}, {2, 2}})});
    app.Run([&] { main.LoadDocument(folder / "old"); });
    ASSERT_TRUE(app.failures.shown.empty());
    EXPECT_EQ(app.note.Notices(), std::vector<std::string>{msg::LinesCutAtOpen({2, 3})});
    EXPECT_EQ(app.StoredNote(2), std::vector<std::string>{std::string(255, 'x')});

    WriteSet(folder / "fine", {"one\r\n", "one\r\n", Records({{0, 1}})});
    app.note.DismissNotice();
    app.Run([&] { main.LoadDocument(folder / "fine"); });
    EXPECT_TRUE(app.note.Notices().empty());
}

// ---- Add text in the file's own encoding ----

TEST_F(KeptTextTest, AddTextReadsTheEncodingTheFileIsWrittenIn) {
    const std::string nihongo = "\x93\xFA\x96\x7B\x8C\xEA"; // 日本語 in code page 932
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> stored;
        std::vector<std::string> notices;
    };
    const std::string read = " のファイルとして読み込みました";
    const std::vector<Case> cases = {
        {"UTF-8 with a BOM", "\xEF\xBB\xBF\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\r\nab",
         {nihongo, "ab"}, {"UTF-8" + read}},
        {"UTF-8 without a BOM", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\nab\n", {nihongo, "ab"},
         {"UTF-8" + read}},
        {"UTF-16 LE", std::string("\xFF\xFE\xE5\x65\x2C\x67\x9E\x8A\r\0\n\0a\0", 14),
         {nihongo, "a"}, {"UTF-16 LE" + read}},
        {"UTF-16 BE", std::string("\xFE\xFF\x65\xE5\x67\x2C\x8A\x9E\0\n\0a", 12),
         {nihongo, "a"}, {"UTF-16 BE" + read}},
        {"ISO-2022-JP", "\x1B$BF|K\\8l\x1B(B\r\nab", {nihongo, "ab"}, {"ISO-2022-JP" + read}},
        {"EUC-JP", "\xC6\xFC\xCB\xDC\xB8\xEC\r\nab", {nihongo, "ab"}, {"EUC-JP" + read}},
        {"Shift-JIS: exactly today's bytes", nihongo + "\r\n\x83\x5C\r\n", {nihongo, "\x83\x5C"},
         {}},
        {"ASCII", "plain\r\ntext", {"plain", "text"}, {}},
        // The reader's rules apply to the decoded text: a UTF-16 NUL character is
        // skipped and Ctrl+Z ends the text, while the zero bytes of every ASCII
        // character are no NUL at all.
        {"UTF-16 NUL and Ctrl+Z", std::string("\xFF\xFE" "a\0\0\0b\0\x1A\0c\0", 12), {"ab"},
         {"UTF-16 LE" + read}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.Run(&TMain::ResetToNewDocument);
        app.note.DismissNotice();
        AddText(File("in.txt", c.bytes));
        ASSERT_TRUE(app.failures.shown.empty()) << app.failures.shown.front();
        EXPECT_EQ(app.StoredNote(1), c.stored);
        EXPECT_EQ(app.note.Notices(), c.notices);
        EXPECT_EQ(app.note.ReplacedCharacters(), "");
    }
}

// The start of a large file does not decide its encoding unless it must: a
// UTF-8 file whose first 64 KB are ASCII is still read as UTF-8, a large
// Shift-JIS file still as Shift-JIS.
TEST_F(KeptTextTest, ALargeFileIsReadInTheEncodingItsWholeTextHas) {
    const std::string ascii = Numbered(8000, "ascii"); // about 100 KB
    AddText(File("late.txt", ascii + "\xE6\x97\xA5\xE6\x9C\xAC\r\n"));
    ASSERT_TRUE(app.failures.shown.empty()) << app.failures.shown.front();
    EXPECT_EQ(app.StoredNote(1).back(), "\x93\xFA\x96\x7B");
    EXPECT_EQ(app.note.Notices(),
              std::vector<std::string>{"UTF-8 のファイルとして読み込みました"});

    app.Run(&TMain::ResetToNewDocument);
    app.note.DismissNotice();
    std::string sjis;
    for (int i = 0; i < 8000; ++i)
        sjis += "\x93\xFA\x96\x7B " + std::to_string(i) + "\r\n";
    AddText(File("big.txt", sjis));
    ASSERT_TRUE(app.failures.shown.empty()) << app.failures.shown.front();
    EXPECT_EQ(app.StoredNote(1).size(), 8000u);
    EXPECT_EQ(app.StoredNote(1).back(), "\x93\xFA\x96\x7B 7999");
    EXPECT_TRUE(app.note.Notices().empty());
}

TEST_F(KeptTextTest, CharactersAConvertedFileLosesAreNamed) {
    // 😀 and 한 have no place in code page 932; ① has.
    AddText(File("emoji.txt", "\xF0\x9F\x98\x80 \xED\x95\x9C \xE2\x91\xA0"));
    ASSERT_TRUE(app.failures.shown.empty());
    EXPECT_EQ(app.StoredNote(1), std::vector<std::string>{"? ? \x87\x40"});
    EXPECT_EQ(app.note.ReplacedCharacters(), "\xF0\x9F\x98\x80\xED\x95\x9C");
}

TEST_F(KeptTextTest, AUtf16LineTooLongForTheReaderIsRefusedAfterDecoding) {
    // 3000 characters of UTF-16 are 6000 bytes on the disk but 3000 once decoded:
    // the reader's block rule sees the decoded text.
    std::string shortEnough = "\xFF\xFE";
    std::string tooLong = "\xFF\xFE";
    for (int i = 0; i < 3000; ++i)
        shortEnough += std::string("x\0", 2);
    for (int i = 0; i < 5000; ++i)
        tooLong += std::string("x\0", 2);
    AddText(File("fits.txt", shortEnough));
    ASSERT_TRUE(app.failures.shown.empty()) << app.failures.shown.front();
    EXPECT_EQ(Joined(app.StoredNote(1)), std::string(3000, 'x'));
    app.Run(&TMain::ResetToNewDocument);
    AddText(File("long.txt", tooLong));
    EXPECT_EQ(TakeFailures(app), std::vector<std::string>{std::string(msg::LineTooLong) + "。"});
}

// Every character that changes on its way into the document is one of the
// pairs that are one JIS character under two Unicode names: they are stored as
// that character without a word. Anything else that would come back as another
// character must be named, so a converter that changed more would fail here.
TEST(CharacterEquivalence, OnlyTheTwoNamesOfOneJisCharacterComeBackChanged) {
    const std::vector<std::pair<char32_t, char32_t>> sameJis = {
        {0x00A2, 0xFFE0}, // ¢ ￠
        {0x00A3, 0xFFE1}, // £ ￡
        {0x00A5, 0x005C}, // ¥ and the byte 0x5C, which Japanese fonts draw as ¥
        {0x00AC, 0xFFE2}, // ¬ ￢
        {0x2014, 0x2015}, // — ―
        {0x2016, 0x2225}, // ‖ ∥
        {0x203E, 0x007E}, // ‾ and the byte 0x7E
        {0x2212, 0xFF0D}, // − －
        {0x301C, 0xFF5E}, // 〜 ～, the wave dash an input method types
    };
    auto utf8 = [](char32_t c) {
        std::string s;
        if (c < 0x80) {
            s += static_cast<char>(c);
        } else if (c < 0x800) {
            s += static_cast<char>(0xC0 | c >> 6);
            s += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            s += static_cast<char>(0xE0 | c >> 12);
            s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            s += static_cast<char>(0x80 | (c & 0x3F));
        }
        return s;
    };
    std::vector<std::pair<char32_t, char32_t>> changed;
    for (char32_t c = 1; c < 0x10000; ++c) {
        if (c >= 0xD800 && c < 0xE000)
            continue;
        bool lost = false;
        const std::string sjis =
            cp932::FromUtf8(utf8(c), [&](std::string_view) { lost = true; });
        if (lost)
            continue;
        const std::string back = cp932::ToUtf8(sjis);
        if (back == utf8(c))
            continue;
        char32_t to = 0;
        for (char32_t d = 1; d < 0x10000 && !to; ++d)
            if (!(d >= 0xD800 && d < 0xE000) && utf8(d) == back)
                to = d;
        changed.emplace_back(c, to);
    }
    EXPECT_EQ(changed, sameJis);
}

// ---- The document's limits ----

struct NearTheLimitTest : KeptTextTest {
    // Heading 1 holds 16,300 lines; heading 2, selected, a short note.
    void SetUp() override {
        app.TypeNote(Numbered(16300, "big"));
        app.Run(&TMain::mnAddNodeClick);
        app.TypeNote("second");
        app.Run([&] { main.CommitNote(2); });
        ASSERT_TRUE(app.failures.shown.empty());
        app.TypeNote(" pending");
    }
    void ExpectRefusedAndKept(const std::string& editorText) {
        EXPECT_EQ(TakeFailures(app),
                  std::vector<std::string>{std::string(msg::DocumentLinesFull) + "。"});
        EXPECT_EQ(app.note.Text(), editorText) << "the editor's text stays";
        EXPECT_TRUE(app.note.Modified());
        EXPECT_EQ(app.StoredNote(2), std::vector<std::string>{"second"});
        EXPECT_EQ(main.Doc().olTree.ItemCount(), 2);
    }
};

TEST_F(NearTheLimitTest, CommandsThatWouldPassTheLineLimitAreRefusedBeforeTheyChangeAnything) {
    const std::string pending = app.note.Text();
    AddText(File("many.txt", Numbered(100, "file")));
    ExpectRefusedAndKept(pending);

    app.clipboard.SetText(Numbered(100, "clip"));
    app.FocusNoteByUser();
    app.Run(&TMain::mnPasteClick);
    ExpectRefusedAndKept(pending);
    EXPECT_EQ(app.clipboard.Text(), Numbered(100, "clip"));

    // Typing cannot be stopped key by key: the commit refuses it, and the text
    // stays in the editor, whatever command asked for the commit.
    app.TypeNote(Numbered(100, "typed"));
    const std::string typed = app.note.Text();
    app.Run(&TMain::mnInsNodeClick);
    ExpectRefusedAndKept(typed);
    app.ClickItem(1);
    ExpectRefusedAndKept(typed);
    EXPECT_EQ(main.Doc().olTree.SelectedItem(), 2) << "the selection stays with the editor";
    app.Run(&TMain::mnSplitClick);
    ExpectRefusedAndKept(typed);
    app.Run(&TMain::mnSaveClick);
    app.saveDialog.Answer(folder / "doc.Trr");
    app.Run(&TMain::mnSaveClick);
    ExpectRefusedAndKept(typed);
    EXPECT_FALSE(Exists(folder / "doc.Trr"));
}

// The user is never trapped: the save question still comes, and いいえ closes
// the window or drops the document whatever the editor holds.
TEST_F(NearTheLimitTest, TheSaveQuestionStillLetsTheUserCloseOrDiscard) {
    app.TypeNote(Numbered(100, "typed"));
    main.MarkUnmodified(); // only the editor holds changes
    app.messages.Answer(SaveAnswer::Cancel);
    app.window.Close();
    EXPECT_FALSE(app.window.closed);
    EXPECT_EQ(app.messages.Questions(), 1);
    EXPECT_EQ(TakeFailures(app),
              std::vector<std::string>{std::string(msg::DocumentLinesFull) + "。"});

    app.messages.Answer(SaveAnswer::No);
    app.Run(&TMain::mnNewClick);
    TakeFailures(app);
    EXPECT_EQ(main.Doc().olTree.ItemCount(), 1) << "いいえ drops the document";
    EXPECT_EQ(app.note.Text(), "");

    MemoryApp other;
    other.TypeNote(Numbered(16369, "line"));
    other.messages.Answer(SaveAnswer::No);
    other.window.Close();
    EXPECT_TRUE(other.window.closed) << "いいえ closes";
}

// ---- Text an input method is composing ----

// A tool-bar button takes no focus, so nothing else would commit the word: every
// command commits it first into the note it was typed in.
TEST_F(KeptTextTest, EveryCommandFirstCommitsTheWordBeingComposed) {
    const std::string word = "\x92\x50\x8C\xEA"; // 単語
    struct Case {
        const char* source;
        std::function<void(KeptTextTest&)> check;
    };
    const std::vector<Case> cases = {
        {"spAddNode",
         [&](KeptTextTest& t) {
             EXPECT_EQ(t.app.Caption(1), "note" + word);
             EXPECT_EQ(t.app.note.Text(), "") << "the new heading's note stays empty";
         }},
        {"spInsNode",
         [&](KeptTextTest& t) {
             EXPECT_EQ(t.app.Caption(2), "note" + word);
             EXPECT_EQ(t.app.note.Text(), "");
         }},
        {"spSplit",
         [&](KeptTextTest& t) {
             EXPECT_EQ(t.app.StoredNote(1), std::vector<std::string>{"note" + word});
             EXPECT_EQ(t.app.StoredNote(2), std::vector<std::string>{});
         }},
        {"spSave",
         [&](KeptTextTest& t) {
             EXPECT_EQ(ReadBytes(t.folder / "doc.Txt"), "note" + word + "\r\n");
         }},
        {"mnSave",
         [&](KeptTextTest& t) {
             EXPECT_EQ(ReadBytes(t.folder / "doc.Txt"), "note" + word + "\r\n");
         }},
        {"spExit",
         [&](KeptTextTest& t) {
             EXPECT_EQ(t.app.messages.Questions(), 1) << "the word makes the document modified";
             EXPECT_FALSE(t.app.window.closed);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        KeptTextTest& t = *this;
        t.app.Run(&TMain::ResetToNewDocument);
        t.app.Run([&] { main.SaveDocument(folder / "doc"); });
        t.app.TypeNote("note");
        t.app.note.Compose(word);
        t.app.messages.Answer(SaveAnswer::Cancel);
        t.app.events.Click(c.source);
        ASSERT_TRUE(t.app.failures.shown.empty()) << t.app.failures.shown.front();
        EXPECT_EQ(t.app.note.Composing(), "");
        c.check(t);
        t.app.window.closed = false;
        t.app.messages = MemoryMessageDialog();
    }
}

TEST_F(KeptTextTest, TheCloseBoxCommitsTheWordAndAsks) {
    app.Run([&] { main.SaveDocument(folder / "doc"); });
    app.FocusNoteByUser();
    app.note.Compose("\x92\x50\x8C\xEA");
    app.messages.Answer(SaveAnswer::Yes);
    app.window.Close();
    EXPECT_TRUE(app.window.closed);
    EXPECT_EQ(app.messages.Questions(), 1);
    EXPECT_EQ(ReadBytes(folder / "doc.Txt"), "\x92\x50\x8C\xEA\r\n");
}

} // namespace
