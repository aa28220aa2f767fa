// SaveDocument and LoadDocument through TMain over in-memory parts, on real
// files in a folder with a Japanese name: the worked example byte for byte, the
// edge cases of the format, every failure message, and what the window holds
// after each failure.

#include "document_test_support.h"

#include "files/document_set.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

using namespace moriso;
using namespace moriso::testing;

namespace {

// Heading 2 sits one level below heading 1. Heading 3 has no note, and its caption is then a
// single space; a heading with a note takes its caption from the note's first line.
const HeadingList WorkedExample = {
    {1, "A", {"A", "a1"}},
    {2, "B", {"B"}},
    {1, " ", {}},
};
// The outline holds one TAB for each level below the top, so "B" at level 2 gets one. A range
// record is Start then Count, each 16 bits with the low byte first: {0,2}, {2,1}, {3,0}. The
// length 12 must be given, since a string built from the bare literal would end at its first zero
// byte.
const SetBytes WorkedExampleBytes = {
    "A\r\n\tB\r\n \r\n",
    "A\r\na1\r\nB\r\n",
    std::string("\x00\x00\x02\x00\x02\x00\x01\x00\x03\x00\x00\x00", 12),
};

// The order of the members matters: base is built from folder, app from fs, and main refers into
// app, and members are constructed in the order they are declared. Destruction runs the other way,
// so the folder is removed after the app is gone.
struct DocumentFilesTest : ::testing::Test {
    ScratchFolder folder;
    const std::string base = folder / MemoFolder;
    // Passes every call to the disk until a test makes some of them fail.
    FaultFileSystem fs;
    // The app works on this same fs object, so a hook that a test sets later in fs.before still
    // takes effect.
    MemoryApp app{fs};
    TMain& main = app.main;

    // Clears the cursor's history first, so the check sees this save alone: exactly one change to
    // the wait cursor and one back, whether the save succeeds or fails. The failures returned are
    // also forgotten, which lets a test call this several times.
    std::vector<std::string> Save(const std::string& at) {
        app.cursor.events.clear();
        app.Run([&] { main.SaveDocument(at); });
        EXPECT_EQ(app.cursor.events, (std::vector<std::string>{"wait", "default"}));
        return TakeFailures(app);
    }
    // Holds a load to the same cursor rule as Save, failed loads included.
    std::vector<std::string> Load(const std::string& at) {
        app.cursor.events.clear();
        app.Run([&] { main.LoadDocument(at); });
        EXPECT_EQ(app.cursor.events, (std::vector<std::string>{"wait", "default"}));
        return TakeFailures(app);
    }
    // The message as the window shows it, with the Japanese full stop added. The list has one
    // element, so comparing against it also proves that no second failure was shown.
    static std::vector<std::string> Shown(const std::string& message) { return {message + "。"}; }
};

TEST_F(DocumentFilesTest, WorkedExampleSavesToTheExactBytes) {
    Install(app, WorkedExample);
    // Without this, the later check that DocModified() is 0 would pass even if the save never
    // reset the flag.
    main.MarkModified();
    EXPECT_TRUE(Save(base).empty());
    EXPECT_EQ(ReadSet(base), WorkedExampleBytes);
    EXPECT_EQ(app.path.Text(), base);
    EXPECT_EQ(main.DocModified(), 0);
    EXPECT_TRUE(app.note.Focused());
    // Nothing but the three files is left in the folder.
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{MemoFolder + ".DAT", MemoFolder + ".Trr",
                                                          MemoFolder + ".Txt"}));
}

TEST_F(DocumentFilesTest, WorkedExampleLoadsIntoTheSameDocument) {
    WriteSet(base, WorkedExampleBytes);
    // Set beforehand so that the 0 expected after the load shows that loading resets the flag.
    main.MarkModified();
    EXPECT_TRUE(Load(base).empty());
    EXPECT_EQ(Snapshot(app), WorkedExample);
    EXPECT_EQ(main.Doc().olTree.SelectedItem(), 1);
    EXPECT_EQ(main.Doc().olTree.RowCount(), 2); // only the top level is shown
    // The editor ends each line with CR LF, while NoteStore keeps the same lines without their
    // breaks.
    EXPECT_EQ(app.note.Text(), "A\r\na1\r\n");
    EXPECT_FALSE(app.note.Modified());
    EXPECT_EQ(app.path.Text(), base);
    EXPECT_EQ(main.DocModified(), 0);
    EXPECT_TRUE(app.note.Focused());
    // Heading 3 adds nothing to the store: its Count of 0 stands for an empty note.
    EXPECT_EQ(main.Doc().NoteStore->Lines(), (std::vector<std::string>{"A", "a1", "B"}));
}

TEST_F(DocumentFilesTest, SaveCommitsTheEditorAndPutsTheCaretBack) {
    Install(app, WorkedExample);
    // Puts the caret behind the "A" of "A\r\na1", so the typed "X" gives "AX" and leaves the caret
    // at 2. A save that rewrote the editor's text and lost the caret would then be noticed.
    app.note.SetSelStart(1);
    app.TypeNote("X");
    ASSERT_EQ(app.note.SelStart(), 2);
    EXPECT_TRUE(Save(base).empty());
    EXPECT_EQ(app.note.SelStart(), 2);
    EXPECT_FALSE(app.note.Modified());
    // Nothing but the note was typed into; the caption follows because committing a note takes the
    // caption from its first line.
    EXPECT_EQ(main.Doc().olTree.Items(1).Text(), "AX");
    // The stale copy of heading 1's note is gone; Starts run from 0.
    EXPECT_EQ(ReadSet(base).lines, "AX\r\na1\r\nB\r\n");
    // Heading 1 still has two lines, so the ranges equal those of the worked example. Heading 3
    // gets Start 3, the number of lines before it, although its Count is 0.
    EXPECT_EQ(ReadSet(base).ranges, Records({{0, 2}, {2, 1}, {3, 0}}));
}

// A new document is one heading with the caption " " and no note, which gives a line file of no
// bytes and a single record of four zero bytes.
TEST_F(DocumentFilesTest, ANewDocumentSavesOneBlankHeadingAndNothingElse) {
    EXPECT_TRUE(Save(base).empty());
    EXPECT_EQ(ReadSet(base), (SetBytes{" \r\n", "", Records({{0, 0}})}));
}

TEST_F(DocumentFilesTest, EdgeCasesOfTheFormatRoundTrip) {
    const std::string line255(255, 'w');
    // The cases are a double-byte character whose trail byte is a backslash, a caption of a space
    // without a note, a line of 255 bytes, and a caption that is empty because its note begins
    // with an empty line. The last must stay distinct from a heading without a note.
    const HeadingList doc = {
        {1, Midashi, {Midashi, Honbun + So}},
        {2, " ", {}},
        {3, line255, {line255}},
        {2, "", {"", "second"}},
        {1, "tail", {"tail"}},
    };
    Install(app, doc);
    EXPECT_TRUE(Save(base).empty());
    // Levels 1, 2, 3, 2, 1 become 0, 1, 2, 1, 0 TABs. The empty caption at level 2 leaves a line
    // holding just its TAB.
    EXPECT_EQ(ReadSet(base).outline, Midashi + "\r\n\t \r\n\t\t" + line255 + "\r\n\t\r\ntail\r\n");
    // Loading into a second app keeps anything left in the first one's memory from making the
    // comparison pass.
    MemoryApp other;
    other.Run([&] { other.main.LoadDocument(base); });
    EXPECT_TRUE(other.failures.shown.empty());
    EXPECT_EQ(Snapshot(other), doc);
}

TEST_F(DocumentFilesTest, ReadsOldFilesByTheReadingRules) {
    // One set of files and the document it must load as; no case here may show a failure.
    struct Case {
        const char* name;
        SetBytes set;
        HeadingList doc;
    };
    const std::string long300(300, 'L');
    // Depth counts from the first outline line: with one TAB on both lines, both headings are at
    // level 1. The literals with Ctrl+Z are split because in "\x1AB" the B would be read as
    // another hex digit. The surplus records {7,7} and {-1,-1} would be errors if they belonged to
    // headings, and {99,0} passes with one line in the store because it takes no lines.
    const std::vector<Case> cases = {
        {"first line with one TAB is top level",
         {"\tA\r\n\tB\r\n", "A\r\nB\r\n", Records({{0, 1}, {1, 1}})},
         {{1, "A", {"A"}}, {1, "B", {"B"}}}},
        {"LF-only line file", {"A\r\n", "A\nb\nc", Records({{0, 3}})}, {{1, "A", {"A", "b", "c"}}}},
        {"CR-only line file", {"A\r\n", "A\rb\r", Records({{0, 2}})}, {{1, "A", {"A", "b"}}}},
        {"long line cut to 255 bytes",
         {"A\r\n", "A\r\n" + long300 + "\r\n", Records({{0, 2}})},
         {{1, "A", {"A", long300.substr(0, 255)}}}},
        {"Ctrl+Z ends both files",
         {"A\r\n\x1A"
          "B\r\n",
          "A\r\nx\x1A"
          "y\r\nz\r\n",
          Records({{0, 2}})},
         {{1, "A", {"A", "x"}}}},
        {"extra range records are ignored",
         {"A\r\n", "A\r\n", Records({{0, 1}, {7, 7}, {-1, -1}})},
         {{1, "A", {"A"}}}},
        {"a range with Count 0 may start anywhere",
         {"A\r\nB\r\n", "A\r\n", Records({{0, 1}, {99, 0}})},
         {{1, "A", {"A"}}, {1, "B", {}}}},
    };
    for (const Case& c : cases) {
        WriteSet(base, c.set);
        MemoryApp fresh;
        fresh.Run([&] { fresh.main.LoadDocument(base); });
        // shown[0] is evaluated only when the check fails, as gtest skips the streamed text
        // otherwise; on success the list is empty and has no element 0.
        EXPECT_TRUE(fresh.failures.shown.empty()) << c.name << ": " << fresh.failures.shown[0];
        EXPECT_EQ(Snapshot(fresh), c.doc) << c.name;
    }
}

TEST_F(DocumentFilesTest, EveryLoadFailureShowsItsMessageAndKeepsTheDocument) {
    // One outline line of 5000 bytes without a line break.
    const std::string so255 = std::string(5000, 'x');
    std::string manyLines;
    // The <= makes this one line more than the store can hold.
    for (int i = 0; i <= TStringList::MaxCount; ++i)
        manyLines += "l\r\n";
    std::string tooManyHeadings;
    // Again one more than the limit, here in headings.
    for (int i = 0; i <= MaxDocumentHeadings; ++i)
        tooManyHeadings += "h\r\n";
    // A set that loads, so that in the first three cases the deleted file is the one possible
    // cause of the failure.
    const SetBytes good = {"A\r\n", "A\r\n", Records({{0, 1}})};
    struct Case {
        const char* name;
        SetBytes set;
        std::string message;
        const char* remove = nullptr; // extension of a file to delete
    };
    const std::vector<Case> cases = {
        {"no outline file", good, msg::CannotOpenFile(base + ".Trr"), ".Trr"},
        {"no line file", good, msg::CannotOpenFile(base + ".Txt"), ".Txt"},
        {"no range file", good, msg::FileNotFoundNamed(base + ".DAT"), ".DAT"},
        {"outline line too long", {so255, "A\r\n", Records({{0, 1}})}, msg::LineTooLong},
        {"outline level jump",
         {"A\r\n\t\tB\r\n", "", Records({{0, 0}, {0, 0}})},
         msg::FileReadError},
        {"outline climbs past the root",
         {"\tA\r\nB\r\n", "", Records({{0, 0}, {0, 0}})},
         msg::FileReadError},
        {"outline without headings", {"", "", ""}, msg::FileReadError},
        {"more headings than a set holds", {tooManyHeadings, "", ""}, msg::FileReadError},
        {"line file line too long",
         {"A\r\n", std::string(4096, '\r'), Records({{0, 1}})},
         msg::LineTooLong},
        {"more lines than the store holds",
         {"A\r\n", manyLines, Records({{0, 1}})},
         msg::ListIndex},
        {"fewer records than headings",
         {"A\r\nB\r\n", "A\r\n", Records({{0, 1}})},
         msg::ReadBeyondEnd},
        {"half a record", {"A\r\n", "A\r\n", std::string("\x00\x00\x01", 3)}, msg::ReadBeyondEnd},
        {"negative Start", {"A\r\n", "A\r\n", Records({{-1, 1}})}, msg::FileReadError},
        {"negative Count", {"A\r\n", "A\r\n", Records({{0, -1}})}, msg::FileReadError},
        {"range past the last line",
         {"A\r\n", "A\r\nb\r\n", Records({{1, 2}})},
         msg::FileReadError},
        {"range cut off by Ctrl+Z",
         {"A\r\n", "A\x1A\r\nb\r\n", Records({{0, 2}})},
         msg::FileReadError},
    };
    const HeadingList before = {{1, Midashi, {Midashi, Honbun}}, {2, "B", {"B"}}, {1, "C", {"C"}}};
    for (const Case& c : cases) {
        MemoryApp window;
        Install(window, before);
        // A loaded outline starts out collapsed, so an expanded heading 1 afterwards shows that
        // the old tree was kept.
        window.main.Doc().olTree.Items(1).Expand();
        window.ClickItem(3);
        // The load must neither commit nor drop this edit: afterwards the editor still reads "xC"
        // and counts as modified, while the caption and NoteStore still hold "C".
        window.TypeNote("x"); // an edit not yet committed
        window.path.SetText("earlier");
        window.main.MarkModified();
        // Writes the three files anew in each round, which also brings back a file that an earlier
        // case deleted; the removal therefore has to come after it.
        WriteSet(base, c.set);
        if (c.remove)
            std::filesystem::remove(base + c.remove);
        window.Run([&] { window.main.LoadDocument(base); });
        EXPECT_EQ(window.failures.shown, Shown(c.message)) << c.name;
        EXPECT_EQ(Snapshot(window), before) << c.name;
        EXPECT_EQ(window.main.Doc().NoteStore->Lines(),
                  (std::vector<std::string>{Midashi, Honbun, "B", "C"}))
            << c.name;
        EXPECT_EQ(window.main.Doc().olTree.SelectedItem(), 3) << c.name;
        EXPECT_TRUE(window.main.Doc().olTree.Items(1).Expanded()) << c.name;
        EXPECT_EQ(window.note.Text(), "xC\r\n") << c.name;
        EXPECT_TRUE(window.note.Modified()) << c.name;
        EXPECT_EQ(window.path.Text(), "earlier") << c.name;
        // The flag stays set, since the document in the window is still the unsaved one.
        EXPECT_EQ(window.main.DocModified(), 1) << c.name;
        EXPECT_FALSE(window.cursor.Wait()) << c.name;
    }
}

TEST_F(DocumentFilesTest, AReadOnlyRangeFileLoadsWithoutAskingForWriteAccess) {
    WriteSet(base, WorkedExampleBytes);
    for (const char* ext : {".Trr", ".Txt", ".DAT"})
        ::chmod((base + ext).c_str(), 0444);
    // Running as any user, a file system that denies writing to read-only files.
    fs.before = [](const FsCall& call) {
        // Looks at the permission bits themselves, because the superuser may write to a read-only
        // file and the real call would then succeed. A file counts as read-only when none of its
        // three write bits is set.
        struct stat st {};
        const bool readOnly = ::stat(call.path.c_str(), &st) == 0 && !(st.st_mode & 0222);
        return call.op == FsCall::Op::CreateForWriting && readOnly ? -EACCES : 0;
    };
    EXPECT_TRUE(Load(base).empty());
    EXPECT_EQ(Snapshot(app), WorkedExample);
    // The files are read-only for everyone, so a load that opened the range file for writing would
    // have been refused by the hook as well as counted here.
    EXPECT_EQ(fs.Count(FsCall::Op::CreateForWriting), 0);
    // Once by the load, once more for the stamp Save checks the set against.
    EXPECT_EQ(fs.Count(FsCall::Op::OpenForReading, ".DAT"), 2);
}

TEST_F(DocumentFilesTest, EverySaveFailureShowsItsMessageAndKeepsTheOldSet) {
    // One failing kind of call, the file it concerns, the error number it reports and the message
    // expected. An empty part matches any path, as the folder flush needs.
    struct Case {
        const char* name;
        FsCall::Op op;
        const char* part; // in the path of the failing call
        int error;
        std::string message;
    };
    // Failures in writing the outline and line files give StreamWriteError whatever the error
    // number. Those of the range file depend on it: ENOSPC and EDQUOT give DiskFull, EIO gives
    // IoError, and creating it tells EACCES from EMFILE.
    const std::vector<Case> cases = {
        {"outline create", FsCall::Op::CreateForWriting, ".Trr", EACCES,
         msg::CannotCreateFile(base + ".Trr")},
        {"outline write", FsCall::Op::Write, ".Trr", ENOSPC, msg::StreamWriteError},
        {"outline flush", FsCall::Op::Sync, ".Trr", EIO, msg::StreamWriteError},
        {"line file create", FsCall::Op::CreateForWriting, ".Txt", EMFILE,
         msg::CannotCreateFile(base + ".Txt")},
        {"line file write", FsCall::Op::Write, ".Txt", EIO, msg::StreamWriteError},
        {"range file create, access", FsCall::Op::CreateForWriting, ".DAT", EACCES,
         msg::AccessDenied},
        {"range file create, too many files", FsCall::Op::CreateForWriting, ".DAT", EMFILE,
         msg::TooManyOpenFiles},
        {"range file write", FsCall::Op::Write, ".DAT", ENOSPC, msg::DiskFull},
        {"range file write, other error", FsCall::Op::Write, ".DAT", EIO, msg::IoError(EIO)},
        {"range file flush", FsCall::Op::Sync, ".DAT", EDQUOT, msg::DiskFull},
        {"range file close", FsCall::Op::Close, ".DAT", EIO, msg::IoError(EIO)},
        {"folder flush", FsCall::Op::SyncFolder, "", EIO, msg::StreamWriteError},
        {"commit marker", FsCall::Op::CreateForWriting, ".moriso-commit", ENOSPC,
         msg::CannotCreateFile(folder / ("." + MemoFolder + ".ID.moriso-commit"))},
    };
    // Written once for the whole loop: each case must leave the set untouched, so the next one
    // starts from the same bytes.
    WriteSet(base, WorkedExampleBytes);
    // Taken before the first save, so a temporary or marker left behind by a failed one shows up
    // as an extra name. Entries() leaves lock files out.
    const std::vector<std::string> entries = folder.Entries();
    for (const Case& c : cases) {
        // Hides the fixture's fs, giving each case its own hook and call list. It is declared
        // before window, which works on it and so must be destroyed first.
        FaultFileSystem fs;
        // Matches part anywhere in the path, since the names of temporaries carry more than the
        // extension. For calls on a descriptor the path is the one it was opened with. An injected
        // Close error comes after the real close, so no descriptor leaks.
        fs.before = [&](const FsCall& call) {
            return call.op == c.op && call.path.find(c.part) != std::string::npos ? -c.error : 0;
        };
        MemoryApp window(fs);
        Install(window, {{1, "new", {"new", Honbun}}});
        window.path.SetText("NewFile");
        window.main.MarkModified();
        window.Run([&] { window.main.SaveDocument(base); });
        // The marker's name contains a save id of 16 hex digits that the table cannot know; it is
        // replaced by "ID" before comparing.
        for (std::string& shown : window.failures.shown)
            shown = WithoutSaveIds(shown);
        EXPECT_EQ(window.failures.shown, Shown(c.message)) << c.name;
        EXPECT_EQ(ReadSet(base), WorkedExampleBytes) << c.name;
        EXPECT_EQ(folder.Entries(), entries) << c.name;
        // The window takes the new path and clears the modified flag only after a successful save,
        // so both must be as they were set above.
        EXPECT_EQ(window.path.Text(), "NewFile") << c.name;
        EXPECT_EQ(window.main.DocModified(), 1) << c.name;
        EXPECT_FALSE(window.cursor.Wait()) << c.name;
        // The commit and the compaction took effect; the note is unchanged.
        EXPECT_EQ(window.main.Doc().NoteStore->Lines(), (std::vector<std::string>{"new", Honbun}))
            << c.name;
    }
}

TEST_F(DocumentFilesTest, AReadOnlyFileOfTheSetIsNotWrittenOver) {
    // As any user but the superuser sees it: a file without write permission.
    fs.before = [](const FsCall& call) {
        struct stat st {};
        // The refusal is put on CheckWritable because replacing a file by a rename needs write
        // permission on the folder, not on the file; a save has to ask about the file itself.
        const bool readOnly = ::stat(call.path.c_str(), &st) == 0 && !(st.st_mode & 0222);
        return call.op == FsCall::Op::CheckWritable && readOnly ? -EACCES : 0;
    };
    for (const auto& [ext, message] : std::vector<std::pair<std::string, std::string>>{
             {".Trr", msg::CannotCreateFile(base + ".Trr")},
             {".Txt", msg::CannotCreateFile(base + ".Txt")},
             {".DAT", msg::AccessDenied}}) {
        // Goes straight to the disk, past fs and its hook. It needs the previous round's file to
        // be writable again, which is why each round ends by restoring mode 0644.
        WriteSet(base, WorkedExampleBytes);
        ::chmod((base + ext).c_str(), 0444);
        const std::vector<std::string> entries = folder.Entries();
        Install(app, {{1, "new", {"new"}}});
        EXPECT_EQ(Save(base), Shown(message)) << ext;
        EXPECT_EQ(ReadSet(base), WorkedExampleBytes) << ext;
        EXPECT_EQ(folder.Entries(), entries) << ext;
        ::chmod((base + ext).c_str(), 0644);
    }
}

TEST_F(DocumentFilesTest, AMissingFolderCannotBeCreatedIn) {
    Install(app, WorkedExample);
    // None of the three files can be created here; the message names the outline file, whose
    // failure is the one reported.
    EXPECT_EQ(Save(folder / "none/doc"), Shown(msg::CannotCreateFile(folder / "none/doc.Trr")));
    EXPECT_EQ(app.path.Text(), "NewFile");
}

TEST_F(DocumentFilesTest, SavingOverADocumentReplacesAllThreeFilesWithoutAQuestion) {
    // The old outline is 20 bytes and the new one 10, so old bytes left at the end would show. The
    // old set has four headings but two records: a save does not need the set it replaces to be
    // loadable.
    WriteSet(base, {"old\r\nold\r\nold\r\nold\r\n", "x\r\ny\r\n", Records({{0, 2}, {0, 0}})});
    Install(app, WorkedExample);
    EXPECT_TRUE(Save(base).empty());
    EXPECT_EQ(ReadSet(base), WorkedExampleBytes);
    EXPECT_EQ(app.messages.Questions(), 0);
}

TEST_F(DocumentFilesTest, UpperCaseExtensionsAreReadAndWrittenOver) {
    const std::string upper = folder / "MEMO";
    WriteBytes(upper + ".TRR", WorkedExampleBytes.outline);
    WriteBytes(upper + ".TXT", WorkedExampleBytes.lines);
    WriteBytes(upper + ".dat", WorkedExampleBytes.ranges);
    EXPECT_TRUE(Load(upper).empty());
    EXPECT_EQ(Snapshot(app), WorkedExample);
    EXPECT_EQ(app.path.Text(), upper);

    // The caret is at the start of the note after a load, so the text becomes "ZA".
    app.TypeNote("Z");
    EXPECT_TRUE(Save(upper).empty());
    // Three names prove that the save found the existing files by their own spelling and created
    // no ".Trr" beside ".TRR". Capitals sort before small letters, so "MEMO.dat" comes last.
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"MEMO.TRR", "MEMO.TXT", "MEMO.dat"}));
    EXPECT_EQ(ReadBytes(upper + ".TRR"), "ZA\r\n\tB\r\n \r\n");
    EXPECT_EQ(ReadBytes(upper + ".TXT"), "ZA\r\na1\r\nB\r\n");
}

TEST_F(DocumentFilesTest, TwoNamesDifferingOnlyInCaseAreNotGuessedBetween) {
    const std::string upper = folder / "MEMO";
    WriteBytes(upper + ".TRR", WorkedExampleBytes.outline);
    WriteBytes(upper + ".trr", WorkedExampleBytes.outline);
    WriteBytes(upper + ".Txt", WorkedExampleBytes.lines);
    WriteBytes(upper + ".DAT", WorkedExampleBytes.ranges);
    // Neither ".TRR" nor ".trr" is the exact ".Trr", and with two candidates the load refuses to
    // pick one. The message uses the standard spelling.
    EXPECT_EQ(Load(upper), Shown(msg::CannotOpenFile(upper + ".Trr")));
    // Only the extension's case may differ, not the name's.
    WriteBytes(folder / "memo.Trr", WorkedExampleBytes.outline);
    // With both candidates gone, "memo.Trr" is the one outline left, and it must not be taken for
    // "MEMO.Trr".
    std::filesystem::remove(upper + ".trr");
    std::filesystem::remove(upper + ".TRR");
    EXPECT_EQ(Load(upper), Shown(msg::CannotOpenFile(upper + ".Trr")));
}

TEST_F(DocumentFilesTest, ASymbolicLinkIsWrittenThroughAndStaysALink) {
    std::filesystem::create_directory(folder / "real");
    WriteSet(folder / "real/doc", WorkedExampleBytes);
    // The targets are relative, and a relative link is resolved from the folder that holds the
    // link, here the one that contains "real".
    for (const char* ext : {".Trr", ".Txt", ".DAT"})
        std::filesystem::create_symlink(std::string("real/doc") + ext, base + ext);
    // A dangling link: the save creates the file it points at.
    std::filesystem::remove(folder / "real/doc.DAT");

    Install(app, {{1, "linked", {"linked"}}});
    EXPECT_TRUE(Save(base).empty());
    for (const char* ext : {".Trr", ".Txt", ".DAT"})
        EXPECT_TRUE(std::filesystem::is_symlink(base + ext)) << ext;
    // Renaming a new file over a link would replace the link and leave the old bytes in "real";
    // reading the targets rules that out, including the one that did not exist before the save.
    EXPECT_EQ(ReadSet(folder / "real/doc"),
              (SetBytes{"linked\r\n", "linked\r\n", Records({{0, 1}})}));
    EXPECT_TRUE(Load(base).empty());
    EXPECT_EQ(Snapshot(app), (HeadingList{{1, "linked", {"linked"}}}));
}

TEST_F(DocumentFilesTest, ReplacedFilesKeepTheirPermissionsAndOwner) {
    // The three modes set next differ from each other, so modes applied to the wrong file would be
    // noticed.
    WriteSet(base, WorkedExampleBytes);
    ::chmod((base + ".Trr").c_str(), 0640);
    ::chmod((base + ".Txt").c_str(), 0600);
    ::chmod((base + ".DAT").c_str(), 0604);
    // Giving a file to another owner takes superuser rights, so the owner is checked only when the
    // test runs with them.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown((base + ".Txt").c_str(), 1234, 2345), 0);
    }
    Install(app, {{1, "kept", {"kept"}}});
    EXPECT_TRUE(Save(base).empty());
    auto mode = [](const std::string& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        // Drops the file type bits of st_mode and keeps the permission bits, so the result
        // compares directly with the values given to chmod.
        return st.st_mode & 07777;
    };
    EXPECT_EQ(mode(base + ".Trr"), 0640u);
    EXPECT_EQ(mode(base + ".Txt"), 0600u);
    EXPECT_EQ(mode(base + ".DAT"), 0604u);
    if (root) {
        struct stat st {};
        ::stat((base + ".Txt").c_str(), &st);
        EXPECT_EQ(st.st_uid, 1234u);
        EXPECT_EQ(st.st_gid, 2345u);
    }
    // The new content shows that the file was really saved and did not keep its mode simply by
    // being left alone.
    EXPECT_EQ(ReadSet(base).lines, "kept\r\n");
}

TEST_F(DocumentFilesTest, FileNamesOfAnyLengthTheFileSystemTakes) {
    // 80 Japanese characters: 240 bytes of name, far beyond the old 79-byte limit;
    // with the extension the name is 244 bytes, too long for a decorated temporary.
    std::string name;
    // MemoFolder is 2 characters in 6 bytes, so 40 copies make 240 bytes. A save id and ".moriso-"
    // would add at least 25 bytes to the 244 with extension, giving 269, above the usual limit of
    // 255.
    for (int i = 0; i < 40; ++i)
        name += MemoFolder;
    const std::string longBase = folder / name;
    Install(app, WorkedExample);
    EXPECT_TRUE(Save(longBase).empty());
    EXPECT_EQ(ReadSet(longBase), WorkedExampleBytes);
    EXPECT_TRUE(Load(longBase).empty());
    EXPECT_EQ(Snapshot(app), WorkedExample);
    // Whatever the save used under other names is gone again, leaving just the set.
    EXPECT_EQ(folder.Entries().size(), 3u);
}

TEST_F(DocumentFilesTest, CaptionsStartingWithATabKeepLevelOrderAndNote) {
    // Decision: the outline file never holds a caption's leading TABs; the
    // caption comes back from its note's first line, which the line file keeps.
    const HeadingList doc = {
        {1, "\tindented", {"\tindented", "body"}},
        {2, "\t\t", {"\t\t"}},
        {3, "child", {"child"}},
        {1, "\t" + Midashi, {"\t" + Midashi}},
    };
    Install(app, doc);
    EXPECT_TRUE(Save(base).empty());
    // Here the TABs show the level alone: 0, 1, 2, 0. Had the captions kept theirs, the first
    // line's TAB would make one TAB the top level, and the three TABs of heading 2 would then jump
    // to level 3 and fail the load.
    EXPECT_EQ(ReadSet(base).outline, "indented\r\n\t\r\n\t\tchild\r\n" + Midashi + "\r\n");
    EXPECT_EQ(ReadSet(base).lines, "\tindented\r\nbody\r\n\t\t\r\nchild\r\n\t" + Midashi + "\r\n");
    // Kept to compare with a second save made from the loaded document, which must give the same
    // bytes.
    const SetBytes saved = ReadSet(base);
    MemoryApp other;
    other.Run([&] { other.main.LoadDocument(base); });
    EXPECT_TRUE(other.failures.shown.empty());
    EXPECT_EQ(Snapshot(other), doc);
    other.Run([&] { other.main.SaveDocument(base); });
    EXPECT_EQ(ReadSet(base), saved);

    // Files of the format that hold such captions as indentation still read as
    // before: one level deeper, or the level error.
    WriteSet(base, {"A\r\n\t\tB\r\n", "A\r\n\tB\r\n", Records({{0, 1}, {1, 1}})});
    // Two TABs after a top-level line make a jump from level 1 to 3. The note's "\tB" does not
    // help, because levels are taken from the outline alone.
    EXPECT_EQ(Load(base), Shown(msg::FileReadError));
}

TEST_F(DocumentFilesTest, TheMostHeadingsASetHolds) {
    std::string outline;
    // Exactly the limit this time, with < where the failing case above uses <=.
    for (int i = 0; i < MaxDocumentHeadings; ++i)
        outline += "h\r\n";
    // A record is 4 bytes, and zeros mean Start 0 and Count 0, so an empty line file satisfies all
    // of them.
    WriteSet(base, {outline, "", std::string(4 * MaxDocumentHeadings, '\0')});
    EXPECT_TRUE(Load(base).empty());
    EXPECT_EQ(main.Doc().olTree.ItemCount(), MaxDocumentHeadings);

    // One more cannot be saved: its file could not be read back.
    const std::int32_t extra = main.Doc().olTree.Add(0, "one too many");
    // Gives the added heading the same empty range as the others, so that the number of headings
    // is the one thing wrong with the document.
    main.Doc().olTree.Items(extra).SetData(NoteRange{0, 0});
    const SetBytes before = ReadSet(base);
    EXPECT_EQ(Save(base), Shown(msg::StreamWriteError));
    // The refusal must come before any file of the set is replaced.
    EXPECT_EQ(ReadSet(base), before);
}

} // namespace
