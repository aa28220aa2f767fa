// New, Open, Save, Save As, the close query and the start-up open, through TMain
// over in-memory parts and real files: every answer to the save question, every
// cancelled dialog, failing saves and loads, and the base path a chosen name
// gives. A change always arrives as typing in the note editor, so each command
// is also seen committing the note before it asks.

#include "document_test_support.h"

#include "files/file_names.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace moriso;
using namespace moriso::testing;

namespace {

using Answer = SaveAnswer;
using Choice = std::optional<std::string>; // a file chosen in a dialog; nullopt cancels

const SetBytes OnDisk = {"disk\r\n\tchild\r\n", "disk\r\nline\r\nchild\r\n",
                         Records({{0, 2}, {2, 1}})};
const HeadingList OnDiskDocument = {{1, "disk", {"disk", "line"}}, {2, "child", {"child"}}};
// What the window holds after the user typed "typed" into the new document.
const HeadingList Typed = {{1, "typed", {"typed"}}};
const HeadingList Fresh = {{1, " ", {}}};

TEST(BaseFromChosen, CutsAtTheLastDotUnlessASeparatorFollowsIt) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"A:\\DOC\\MEMO.TRR", "A:\\DOC\\MEMO"},
        {"A:\\MY.DIR\\MEMO", "A:\\MY.DIR\\MEMO"},
        {"A:\\DOC\\MEMO", "A:\\DOC\\MEMO"},
        {"/home/u/MEMO.Trr", "/home/u/MEMO"},
        {"/home/u/MEMO.TRR", "/home/u/MEMO"},
        {"/home/u/my.notes/MEMO", "/home/u/my.notes/MEMO"}, // a "." in a folder name
        {"/home/u/MEMO", "/home/u/MEMO"},                   // no extension
        {"/home/u/MEMO.tar.gz", "/home/u/MEMO.tar"},
        {"MEMO.XYZ", "MEMO"},
        {"MEMO.", "MEMO"},
        {"a.b:c", "a.b:c"},
        {"/tmp/\xE3\x83\xA1\xE3\x83\xA2.Trr", "/tmp/\xE3\x83\xA1\xE3\x83\xA2"}, // UTF-8 メモ
        // Code page 932: the trail byte 0x5C of ソ is no "\" ...
        {"X." + So, "X"},
        {So + ".Trr", So},
        {"DIR." + So + "/MEMO", "DIR." + So + "/MEMO"},
        // ... while a real "\" after the last "." still decides.
        {"A:\\" + So + ".DIR\\" + Midashi, "A:\\" + So + ".DIR\\" + Midashi},
    };
    for (const auto& [chosen, base] : cases)
        EXPECT_EQ(BaseFromChosen(chosen), base) << chosen;
}

struct DocumentCommandsTest : ::testing::Test {
    ScratchFolder folder;
    const std::string disk = folder / "disk";   // a document on disk to open
    const std::string mine = folder / "mine";   // where the window's document is saved
    const std::string chosen = folder / "chosen";
    // Passes every call to the disk until a test makes some of them fail.
    FaultFileSystem fs;
    MemoryApp app{fs};
    TMain& main = app.main;

    void SetUp() override { WriteSet(disk, OnDisk); }

    // The window's document named `mine` and saved, then changed by typing.
    void NamedAndChanged() {
        app.TypeNote("typed");
        app.Run([&] { main.SaveDocument(mine); });
        app.TypeNote("+");
        ASSERT_EQ(main.DocModified(), 0) << "the typing is not committed yet";
    }
    void Answers(std::initializer_list<Answer> answers) {
        for (Answer a : answers)
            app.messages.Answer(a);
    }
    std::string Name() { return app.path.Text(); }
    HeadingList Doc() {
        app.Run([&] { main.CommitNote(main.Doc().olTree.SelectedItem()); });
        return Snapshot(app);
    }
};

// The outcome of one command, as the user sees it afterwards.
struct Outcome {
    std::string name; // "NewFile", or the name of a folder entry
    int modified;
    HeadingList doc;
    int questions;
    bool operator==(const Outcome&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    os << "{" << o.name << " modified=" << o.modified << " questions=" << o.questions << " [";
    for (const Heading& h : o.doc)
        os << h;
    return os << "]}";
}

TEST_F(DocumentCommandsTest, NewAsksOnlyForChangesAndResetsOnlyWhenTheyAreDealtWith) {
    struct Case {
        const char* name;
        bool change;
        std::vector<Answer> answers;
        std::vector<Choice> saveDialog;
        Outcome expected;
        bool writesChosen;
    };
    const std::vector<Case> cases = {
        {"unchanged: no question", false, {}, {}, {"NewFile", 0, Fresh, 0}, false},
        {"No drops the changes", true, {Answer::No}, {}, {"NewFile", 0, Fresh, 1}, false},
        {"Cancel keeps them", true, {Answer::Cancel}, {}, {"NewFile", 1, Typed, 1}, false},
        {"Yes, save dialog cancelled", true, {Answer::Yes}, {std::nullopt},
         {"NewFile", 1, Typed, 1}, false},
        {"Yes, a name chosen", true, {Answer::Yes}, {chosen + ".Trr"}, {"NewFile", 0, Fresh, 1},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryApp window;
        if (c.change)
            window.TypeNote("typed");
        for (Answer a : c.answers)
            window.messages.Answer(a);
        for (const Choice& f : c.saveDialog)
            window.saveDialog.Answer(f);
        window.Run(&TMain::mnNewClick);
        window.Run([&] { window.main.CommitNote(window.main.Doc().olTree.SelectedItem()); });
        EXPECT_EQ((Outcome{window.path.Text(), window.main.DocModified(), Snapshot(window),
                           window.messages.Questions()}),
                  c.expected);
        EXPECT_EQ(Exists(chosen + ".Trr"), c.writesChosen);
        if (c.writesChosen) {
            EXPECT_EQ(ReadBytes(chosen + ".Txt"), "typed\r\n");
        }
        EXPECT_TRUE(window.failures.shown.empty());
        EXPECT_TRUE(window.note.Focused());
    }
}

TEST_F(DocumentCommandsTest, NewOnANamedDocumentSavesUnderItsNameOrStaysWhenTheSaveFails) {
    NamedAndChanged();
    Answers({Answer::Yes});
    app.Run(&TMain::mnNewClick);
    EXPECT_EQ(ReadBytes(mine + ".Txt"), "typed+\r\n");
    EXPECT_EQ(app.saveDialog.Executions(), 0);
    EXPECT_EQ(Name(), "NewFile");
    EXPECT_EQ(Doc(), Fresh);

    NamedAndChanged();
    fs.before = [](const FsCall& call) { return call.op == FsCall::Op::Write ? -ENOSPC : 0; };
    Answers({Answer::Yes});
    app.Run(&TMain::mnNewClick);
    EXPECT_EQ(TakeFailures(app), std::vector<std::string>{std::string(msg::StreamWriteError) + "。"});
    EXPECT_EQ(Name(), mine);
    EXPECT_EQ(main.DocModified(), 1);
    EXPECT_EQ(Doc(), (HeadingList{{1, "typed+", {"typed+"}}}));
}

TEST_F(DocumentCommandsTest, OpenAsksAgainAfterNoAndLoadsOnlyWhatTheUserAgreedTo) {
    struct Case {
        const char* name;
        std::vector<Answer> answers;
        std::vector<Choice> saveDialog;
        std::vector<Choice> openDialog;
        Outcome expected;
        int openDialogs;
    };
    const Outcome loaded{"disk", 0, OnDiskDocument, 0};
    const auto questions = [](Outcome o, int n) {
        o.questions = n;
        return o;
    };
    const std::vector<Case> cases = {
        {"No, then No again", {Answer::No, Answer::No}, {}, {disk + ".Trr"}, questions(loaded, 2),
         1},
        // The changes go only with the user's word: a Cancel at the second
        // question loads nothing.
        {"No, then Cancel", {Answer::No, Answer::Cancel}, {}, {disk + ".Trr"},
         {"NewFile", 1, Typed, 2}, 1},
        {"Yes, save dialog cancelled, then Yes and cancelled again",
         {Answer::Yes, Answer::Yes},
         {std::nullopt, std::nullopt},
         {disk + ".Trr"},
         {"NewFile", 1, Typed, 2},
         1},
        {"Yes, save dialog cancelled, then No", {Answer::Yes, Answer::No}, {std::nullopt},
         {disk + ".Trr"}, questions(loaded, 2), 1},
        {"Cancel: no open dialog", {Answer::Cancel}, {}, {}, {"NewFile", 1, Typed, 1}, 0},
        {"open dialog cancelled", {Answer::No}, {}, {std::nullopt}, {"NewFile", 1, Typed, 1}, 1},
        {"upper-case extensions", {Answer::No, Answer::No}, {}, {folder / "OLD.TRR"},
         {"OLD", 0, OnDiskDocument, 2}, 1},
        {"a base path typed without extension", {Answer::No, Answer::No}, {}, {disk},
         questions(loaded, 2), 1},
    };
    WriteBytes(folder / "OLD.TRR", OnDisk.outline);
    WriteBytes(folder / "OLD.TXT", OnDisk.lines);
    WriteBytes(folder / "OLD.DAT", OnDisk.ranges);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryApp window;
        window.TypeNote("typed");
        for (Answer a : c.answers)
            window.messages.Answer(a);
        for (const Choice& f : c.saveDialog)
            window.saveDialog.Answer(f);
        for (const Choice& f : c.openDialog)
            window.openDialog.Answer(f);
        window.Run(&TMain::mnOpenClick);
        window.Run([&] { window.main.CommitNote(window.main.Doc().olTree.SelectedItem()); });
        Outcome got{window.path.Text(), window.main.DocModified(), Snapshot(window),
                    window.messages.Questions()};
        if (got.name != "NewFile" && got.name.rfind(folder.Path() + "/", 0) == 0)
            got.name = got.name.substr(folder.Path().size() + 1);
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(window.openDialog.Executions(), c.openDialogs);
        EXPECT_EQ(window.openDialog.Filter(), c.openDialogs ? "ファイル(*.Trr)|*.Trr" : "");
        EXPECT_TRUE(window.failures.shown.empty());
    }
}

TEST_F(DocumentCommandsTest, OpenAfterYesOnANamedDocumentSavesAndAsksNoSecondQuestion) {
    NamedAndChanged();
    Answers({Answer::Yes});
    app.openDialog.Answer(disk + ".Trr");
    app.Run(&TMain::mnOpenClick);
    EXPECT_EQ(app.messages.Questions(), 1);
    EXPECT_EQ(ReadBytes(mine + ".Txt"), "typed+\r\n");
    EXPECT_EQ(Name(), disk);
    EXPECT_EQ(main.DocModified(), 0);
    EXPECT_EQ(Doc(), OnDiskDocument);

    // A cancelled open dialog after Yes: the save stays done, nothing is loaded.
    app.TypeNote("again ");
    Answers({Answer::Yes});
    app.openDialog.Answer(std::nullopt);
    app.Run(&TMain::mnOpenClick);
    EXPECT_EQ(Name(), disk);
    EXPECT_EQ(main.DocModified(), 0);
    EXPECT_EQ(ReadBytes(disk + ".Txt"), "again disk\r\nline\r\nchild\r\n");
    EXPECT_TRUE(app.failures.shown.empty());
}

TEST_F(DocumentCommandsTest, AFailedOpenKeepsTheDocumentAndTheEditorAsTheyWere) {
    // The chosen set is read before anything is dropped: a set that cannot be
    // read asks nothing and leaves the notes, the editor's pending text and
    // caret, the name and the modified mark as they were.
    NamedAndChanged();
    app.TypeNote(" pending");
    app.note.SetSelStart(3);
    app.note.SetSelLength(2);
    const std::string pending = app.note.Text();
    WriteSet(folder / "bad", {"\t\tdeep\r\n", "", Records({{0, 0}})});
    WriteSet(folder / "nodat", OnDisk);
    std::filesystem::remove(folder / "nodat.DAT");
    WriteSet(folder / "notxt", OnDisk);
    std::filesystem::remove(folder / "notxt.Txt");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {folder / "missing.Trr", msg::CannotOpenFile(folder / "missing.Trr")},
        {folder / "notxt.Trr", msg::CannotOpenFile(folder / "notxt.Txt")},
        {folder / "nodat.Trr", msg::FileNotFoundNamed(folder / "nodat.DAT")},
        {folder / "bad.Trr", msg::FileReadError},
    };
    for (const auto& [chosenFile, message] : cases) {
        SCOPED_TRACE(chosenFile);
        const int questions = app.messages.Questions();
        Answers({Answer::No, Answer::No});
        app.openDialog.Answer(chosenFile);
        app.Run(&TMain::mnOpenClick);
        EXPECT_EQ(TakeFailures(app), std::vector<std::string>{message + "。"});
        EXPECT_EQ(app.messages.Questions(), questions + 1) << "only the first question came";
        EXPECT_EQ(Name(), mine);
        EXPECT_EQ(main.DocModified(), 1);
        EXPECT_EQ(app.note.Text(), pending);
        EXPECT_EQ(app.note.SelStart(), 3);
        EXPECT_EQ(app.note.SelLength(), 2);

        // The same for a document named on the command line.
        app.Run([&] { main.OpenFromCommandLine(chosenFile); });
        EXPECT_EQ(TakeFailures(app), std::vector<std::string>{message + "。"});
        EXPECT_EQ(Name(), mine);
        EXPECT_EQ(main.DocModified(), 1);
        EXPECT_EQ(app.note.Text(), pending);
    }
    EXPECT_EQ(Doc(), (HeadingList{{1, "typed+ pending", {"typed+ pending"}}}));
}

// Opening the document being edited, No at the first question and Yes at the
// second: the save writes the set that was read, so what opens is what was saved.
TEST_F(DocumentCommandsTest, OpeningTheDocumentJustSavedAtTheSecondQuestionShowsWhatWasSaved) {
    NamedAndChanged();
    Answers({Answer::No, Answer::Yes});
    app.openDialog.Answer(mine + ".Trr");
    app.Run(&TMain::mnOpenClick);
    EXPECT_TRUE(app.failures.shown.empty());
    EXPECT_EQ(ReadBytes(mine + ".Txt"), "typed+\r\n");
    EXPECT_EQ(Name(), mine);
    EXPECT_EQ(Doc(), (HeadingList{{1, "typed+", {"typed+"}}}));
}

TEST_F(DocumentCommandsTest, AFailedSaveEndsOpenWhereItHappens) {
    // A save that fails at the first question: no open dialog.
    NamedAndChanged();
    fs.before = [](const FsCall& call) {
        return call.op == FsCall::Op::CreateForWriting ? -ENOSPC : 0;
    };
    Answers({Answer::Yes});
    const int dialogsBefore = app.openDialog.Executions();
    app.Run(&TMain::mnOpenClick);
    EXPECT_EQ(TakeFailures(app).size(), 1u);
    EXPECT_EQ(app.openDialog.Executions(), dialogsBefore);
    EXPECT_EQ(Name(), mine);
    EXPECT_EQ(main.DocModified(), 1);
}

TEST_F(DocumentCommandsTest, TheCloseQueryKeepsTheWindowUnlessTheChangesAreSavedOrDropped) {
    struct Case {
        const char* name;
        bool change;
        std::vector<Answer> answers;
        std::vector<Choice> saveDialog;
        bool closes;
        int modified;
        bool writesChosen;
    };
    const std::vector<Case> cases = {
        {"unchanged", false, {}, {}, true, 0, false},
        {"No", true, {Answer::No}, {}, true, 1, false},
        {"Cancel", true, {Answer::Cancel}, {}, false, 1, false},
        // Yes asked for a save: a cancelled save dialog keeps the window.
        {"Yes, save dialog cancelled", true, {Answer::Yes}, {std::nullopt}, false, 1, false},
        {"Yes, a name chosen", true, {Answer::Yes}, {chosen + ".Trr"}, true, 0, true},
    };
    for (const Case& c : cases) {
        for (const bool byExit : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byExit ? ", Exit" : ", close box"));
            MemoryApp window;
            if (c.change)
                window.TypeNote("typed");
            for (Answer a : c.answers)
                window.messages.Answer(a);
            for (const Choice& f : c.saveDialog)
                window.saveDialog.Answer(f);
            if (byExit)
                window.Run(&TMain::mnExitClick);
            else
                window.window.Close();
            EXPECT_EQ(window.window.closed, c.closes);
            EXPECT_EQ(window.main.DocModified(), c.modified);
            EXPECT_EQ(window.messages.Questions(), c.change ? 1 : 0);
            EXPECT_EQ(Exists(chosen + ".Trr"), c.writesChosen);
            if (!c.closes) {
                EXPECT_EQ(Snapshot(window), Typed);
            }
            std::filesystem::remove(chosen + ".Trr");
        }
    }
}

TEST_F(DocumentCommandsTest, AFailingSaveInTheCloseQueryShowsTheErrorAndKeepsTheWindow) {
    NamedAndChanged();
    fs.before = [](const FsCall& call) { return call.op == FsCall::Op::Write ? -ENOSPC : 0; };
    Answers({Answer::Yes});
    app.window.Close();
    EXPECT_FALSE(app.window.closed);
    EXPECT_EQ(TakeFailures(app), std::vector<std::string>{std::string(msg::StreamWriteError) + "。"});
    EXPECT_EQ(Name(), mine);
    EXPECT_EQ(main.DocModified(), 1);

    bool canClose = true;
    Answers({Answer::Yes});
    app.Run([&] { main.FormCloseQuery(canClose); });
    EXPECT_FALSE(canClose) << "a caller that catches the failure keeps the window too";
}

TEST_F(DocumentCommandsTest, SaveAndSaveAs) {
    // Save on a document never saved asks for a name; cancelling writes nothing.
    app.TypeNote("typed");
    app.saveDialog.Answer(std::nullopt);
    app.Run(&TMain::mnSaveClick);
    EXPECT_EQ(app.saveDialog.Executions(), 1);
    EXPECT_EQ(app.saveDialog.Filter(), "ファイル(*.Trr)|*.Trr");
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"disk.DAT", "disk.Trr", "disk.Txt"}));
    EXPECT_EQ(Name(), "NewFile");
    EXPECT_EQ(Doc(), Typed);
    EXPECT_EQ(main.DocModified(), 1) << "the typing still counts as a change";

    // Any extension typed is dropped and the set's own are used.
    app.saveDialog.Answer(folder / "MEMO.XYZ");
    app.Run(&TMain::mnSaveClick);
    EXPECT_EQ(Name(), folder / "MEMO");
    EXPECT_EQ(main.DocModified(), 0);
    EXPECT_EQ(ReadSet(folder / "MEMO"), (SetBytes{"typed\r\n", "typed\r\n", Records({{0, 1}})}));

    // Save on a named document that is not modified writes again, asking nothing.
    for (const char* ext : {".Trr", ".Txt", ".DAT"})
        std::filesystem::remove(folder / "MEMO" + ext);
    app.Run(&TMain::mnSaveClick);
    EXPECT_EQ(ReadSet(folder / "MEMO"), (SetBytes{"typed\r\n", "typed\r\n", Records({{0, 1}})}));
    EXPECT_EQ(app.saveDialog.Executions(), 2);
    EXPECT_EQ(app.messages.Questions(), 0);

    // Save As offers the name chosen last in its dialog, not the document's name;
    // a cancel changes nothing.
    app.Run([&] { main.LoadDocument(disk); });
    app.saveDialog.Answer(std::nullopt);
    app.Run(&TMain::mnSaveAsClick);
    EXPECT_EQ(app.saveDialog.Offered().back(), folder / "MEMO.XYZ");
    EXPECT_EQ(Name(), disk);

    // A code page 932 name whose trail byte is 0x5C.
    app.saveDialog.Answer(folder / (So + ".Trr"));
    app.Run(&TMain::mnSaveAsClick);
    EXPECT_EQ(Name(), folder / So);
    EXPECT_EQ(ReadSet(folder / So), OnDisk);
    EXPECT_TRUE(app.failures.shown.empty());
}

TEST_F(DocumentCommandsTest, TheCommandLineOpensABasePathOrAnyFileOfTheSet) {
    WriteSet(folder / "UP", OnDisk);
    std::filesystem::rename(folder / "UP.Trr", folder / "UP.TRR");
    struct Case {
        std::string argument;
        std::string name;
    };
    for (const Case& c : std::vector<Case>{{disk, disk},
                                           {disk + ".Trr", disk},
                                           {disk + ".Txt", disk},
                                           {disk + ".DAT", disk},
                                           {folder / "UP.TRR", folder / "UP"}}) {
        SCOPED_TRACE(c.argument);
        MemoryApp window;
        window.Run([&] { window.main.OpenFromCommandLine(c.argument); });
        EXPECT_TRUE(window.failures.shown.empty());
        EXPECT_EQ(window.path.Text(), c.name);
        EXPECT_EQ(Snapshot(window), OnDiskDocument);
        EXPECT_EQ(window.main.DocModified(), 0);
    }

    MemoryApp window;
    window.Run([&] { window.main.OpenFromCommandLine(folder / "missing.Txt"); });
    EXPECT_EQ(window.failures.shown,
              std::vector<std::string>{msg::CannotOpenFile(folder / "missing.Trr") + "。"});
    EXPECT_EQ(window.path.Text(), "NewFile");
    EXPECT_EQ(Snapshot(window), Fresh);
}

TEST_F(DocumentCommandsTest, TheCommandLineKeepsADotInTheBaseName) {
    // "v1.2" is a set of its own beside "v1": only a set's own extensions end a name.
    const std::string v1 = folder / "v1";
    const std::string v12 = folder / "v1.2";
    WriteSet(v1, {"one\r\n", "one\r\n", Records({{0, 1}})});
    WriteSet(v12, {"two\r\n", "two\r\n", Records({{0, 1}})});
    const HeadingList one = {{1, "one", {"one"}}};
    const HeadingList two = {{1, "two", {"two"}}};
    struct Case {
        std::string argument;
        std::string name;
        HeadingList document;
    };
    for (const Case& c : std::vector<Case>{{v1, v1, one},
                                           {v1 + ".Trr", v1, one},
                                           {v12, v12, two},
                                           {v12 + ".Trr", v12, two},
                                           {v12 + ".txt", v12, two},
                                           {v12 + ".DAT", v12, two}}) {
        SCOPED_TRACE(c.argument);
        MemoryApp window;
        window.Run([&] { window.main.OpenFromCommandLine(c.argument); });
        EXPECT_TRUE(window.failures.shown.empty());
        EXPECT_EQ(window.path.Text(), c.name);
        EXPECT_EQ(Snapshot(window), c.document);
    }
}

} // namespace
