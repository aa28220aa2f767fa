// The note store and node ranges through TMain over in-memory parts: commits,
// showing a note, compaction, switching headings, and the commit that makes room
// by compacting before it gives up.

#include "support/memory_app.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace moriso;

namespace {

const std::string So = "\x83\x5c"; // ソ: its trail byte is "\"

std::string NumberedText(int lines, const std::string& tag) {
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += tag + " " + std::to_string(i) + "\r\n";
    return text;
}

std::vector<std::string> NumberedLines(int lines, const std::string& tag) {
    std::vector<std::string> out;
    for (int i = 0; i < lines; ++i)
        out.push_back(tag + " " + std::to_string(i));
    return out;
}

struct NoteStoreTest : ::testing::Test {
    MemoryApp app;
    TMain& main = app.main;

    // Puts `text` into the editor as the user's edit of the selected heading.
    void Edit(const std::string& text) {
        app.note.SetText(text);
        app.note.SetModified(true);
    }
    void Commit() {
        app.Run([this] { main.CommitNote(main.Doc().olTree.SelectedItem()); });
    }
    // Adds a top-level heading with its range, selects nothing.
    std::int32_t AddHeading(const std::string& caption, NoteRange range) {
        const std::int32_t n = main.Doc().olTree.Add(0, caption);
        main.Doc().AttachNewRange(static_cast<std::int16_t>(n));
        main.Doc().RangeOf(n) = range;
        return n;
    }
    void FillStore(int lines) {
        for (int i = 0; i < lines; ++i)
            main.Doc().NoteStore->Add("s" + std::to_string(i));
    }
};

TEST_F(NoteStoreTest, ANewDocumentHasOneBlankHeadingAndAnEmptyEditor) {
    EXPECT_EQ(main.Doc().olTree.ItemCount(), 1);
    EXPECT_EQ(app.Caption(1), " ");
    EXPECT_EQ(app.Range(1).Start, 0);
    EXPECT_EQ(app.Range(1).Count, 0);
    EXPECT_EQ(main.Doc().olTree.SelectedItem(), 1);
    EXPECT_EQ(main.Doc().NoteStore->Count(), 0);
    EXPECT_EQ(app.note.Text(), "");
    EXPECT_FALSE(app.note.Modified());
    EXPECT_TRUE(app.note.WordWrap());
    EXPECT_EQ(app.path.Text(), "NewFile");
    EXPECT_EQ(main.DocModified(), 0);
    EXPECT_EQ(main.SuppressTreeClick(), 0);
    EXPECT_EQ(main.Dragging(), 0);
    EXPECT_TRUE(app.note.Focused());
}

TEST_F(NoteStoreTest, ACommitWithTheMarkClearChangesNothing) {
    app.note.SetText("abc\r\ndef");
    app.note.SetSelStart(5);
    Commit();
    EXPECT_EQ(main.Doc().NoteStore->Count(), 0);
    EXPECT_EQ(app.Caption(1), " ");
    EXPECT_EQ(main.DocModified(), 0);
    EXPECT_EQ(app.note.SelStart(), 5) << "the editor was not re-created";
}

TEST_F(NoteStoreTest, ACommitAppendsTheNoteAndTakesItsFirstLineAsCaption) {
    struct Case {
        std::string typed;
        std::string caption;
        std::vector<std::string> stored;
    };
    const std::string line300(300, 'w');
    const std::vector<Case> cases = {
        {"abc", "abc", {"abc"}},
        {"abc\r\n", "abc", {"abc"}},
        {"abc\r\n\r\n", "abc", {"abc", ""}},
        {"\r\nabc", "", {"", "abc"}},
        {"a\tb\r\nsecond", "a\tb", {"a\tb", "second"}},
        // A long line is kept whole as several lines, never split inside a character.
        {line300 + "\r\nx", std::string(255, 'w'), {std::string(255, 'w'), std::string(45, 'w'), "x"}},
        {std::string(254, 'a') + So, std::string(254, 'a'), {std::string(254, 'a'), So}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.substr(0, 20));
        MemoryApp fresh;
        fresh.main.Doc().NoteStore->Add("older line");
        fresh.main.Doc().RangeOf(1) = NoteRange{0, 1};
        fresh.TypeNote(c.typed);
        fresh.Run([&] { fresh.main.CommitNote(1); });
        ASSERT_TRUE(fresh.failures.shown.empty());
        EXPECT_EQ(fresh.Caption(1), c.caption);
        EXPECT_EQ(fresh.Range(1).Start, 1) << "appended after the stale line";
        EXPECT_EQ(fresh.Range(1).Count, static_cast<int>(c.stored.size()));
        EXPECT_EQ(fresh.StoredNote(1), c.stored);
        EXPECT_EQ(fresh.StoreLines().front(), "older line");
        EXPECT_EQ(fresh.note.Text(), c.typed) << "the editor keeps the note as typed";
        EXPECT_FALSE(fresh.note.Modified());
        EXPECT_TRUE(fresh.note.WordWrap());
        EXPECT_EQ(fresh.note.SelStart(), 0);
        EXPECT_EQ(fresh.main.DocModified(), 1);
    }
}

TEST_F(NoteStoreTest, CommittingAnEmptiedEditorStoresNoLineAndAnEmptyCaption) {
    app.TypeNote("abc");
    Commit();
    app.note.SetSelStart(0);
    app.note.SetSelLength(3);
    app.TypeNote("");
    Commit();
    EXPECT_EQ(app.Caption(1), "");
    EXPECT_EQ(app.Range(1).Start, 1);
    EXPECT_EQ(app.Range(1).Count, 0);
    EXPECT_EQ(main.Doc().NoteStore->Count(), 1);

    app.Run(&TMain::ShowNote);
    EXPECT_EQ(app.Caption(1), " ") << "an empty note shows the blank caption";
}

TEST_F(NoteStoreTest, TheMarkDecidesNotTheText) {
    app.TypeNote("abc");
    Commit();
    main.MarkUnmodified();
    app.note.SetSelStart(3);
    app.TypeNote("x");
    app.note.SetSelStart(3);
    app.note.SetSelLength(1);
    app.TypeNote("");
    ASSERT_EQ(app.note.Text(), "abc");
    Commit();
    EXPECT_EQ(main.Doc().NoteStore->Count(), 2);
    EXPECT_EQ(app.Range(1).Start, 1);
    EXPECT_EQ(main.DocModified(), 1);
}

TEST_F(NoteStoreTest, ShowNoteLoadsTheSelectedRangeAndDropsTheEditorsText) {
    FillStore(4);
    AddHeading("h2", NoteRange{1, 2});
    AddHeading("h3", NoteRange{4, 0});
    main.Doc().olTree.SetSelectedItem(2);
    app.TypeNote("unsaved edit");
    app.focus.SetFocus(MemoryFocus::Control::Path);

    app.Run(&TMain::ShowNote);
    EXPECT_EQ(app.note.Text(), "s1\r\ns2\r\n");
    EXPECT_FALSE(app.note.Modified());
    EXPECT_TRUE(app.note.WordWrap());
    EXPECT_EQ(app.note.SelStart(), 0);
    EXPECT_EQ(app.Caption(2), "h2") << "a note with lines keeps its caption";
    EXPECT_EQ(main.Doc().NoteStore->Count(), 4) << "nothing committed";
    EXPECT_EQ(main.DocModified(), 0);
    EXPECT_EQ(app.focus.Focused(), MemoryFocus::Control::Path) << "the focus does not move";

    main.Doc().olTree.SetSelectedItem(3);
    app.Run(&TMain::ShowNote);
    EXPECT_EQ(app.note.Text(), "");
    EXPECT_EQ(app.Caption(3), " ");
}

TEST_F(NoteStoreTest, ANoteCommittedAsOneLineComesBackWithABreak) {
    app.TypeNote("abc");
    Commit();
    app.Run(&TMain::ShowNote);
    EXPECT_EQ(app.note.Text(), "abc\r\n");
    EXPECT_EQ(app.note.LinesCount(), 1);
}

TEST_F(NoteStoreTest, AShowNoteThatCannotReadTheRangeLeavesTheEditorEmptyAndWrapped) {
    FillStore(2);
    AddHeading("broken", NoteRange{1, 5});
    main.WithTreeClickSuppressed([&] { main.Doc().olTree.SetSelectedItem(2); });
    app.TypeNote("edit of heading 1");
    app.Run(&TMain::ShowNote);
    EXPECT_EQ(app.failures.shown, std::vector<std::string>{std::string(msg::ListIndex) + "。"});
    EXPECT_EQ(app.note.Text(), "");
    EXPECT_FALSE(app.note.Modified()) << "nothing of the old text can be committed into heading 2";
    EXPECT_TRUE(app.note.WordWrap());
}

TEST_F(NoteStoreTest, WithNoHeadingShowAndCommitFailWithTheInvalidIndex) {
    app.TypeNote("kept");
    main.Doc().FreeAllRanges();
    ASSERT_EQ(main.Doc().olTree.ItemCount(), 0);

    Commit();
    EXPECT_EQ(app.note.Text(), "kept");
    EXPECT_TRUE(app.note.Modified()) << "a failed commit keeps the edit";
    EXPECT_TRUE(app.note.WordWrap());

    app.Run(&TMain::ShowNote);
    const std::string shown = std::string(msg::OutlineIndexInvalid) + "。";
    EXPECT_EQ(app.failures.shown, (std::vector<std::string>{shown, shown}));
}

TEST_F(NoteStoreTest, CompactStoreKeepsOnlyLiveLinesInItemOrder) {
    FillStore(10);
    main.Doc().RangeOf(1) = NoteRange{5, 2};
    AddHeading("h2", NoteRange{0, 3});
    AddHeading("empty", NoteRange{9, 0});
    AddHeading("h4", NoteRange{8, 1});
    app.Run([this] { main.Doc().CompactStore(); });
    ASSERT_TRUE(app.failures.shown.empty());
    EXPECT_EQ(app.StoreLines(), (std::vector<std::string>{"s5", "s6", "s0", "s1", "s2", "s8"}));
    EXPECT_EQ(app.Range(1).Start, 0);
    EXPECT_EQ(app.Range(1).Count, 2);
    EXPECT_EQ(app.Range(2).Start, 2);
    EXPECT_EQ(app.Range(2).Count, 3);
    EXPECT_EQ(app.Range(3).Start, 5) << "an empty note starts after the lines placed before it";
    EXPECT_EQ(app.Range(3).Count, 0);
    EXPECT_EQ(app.Range(4).Start, 5);
    EXPECT_EQ(app.Range(4).Count, 1);
}

TEST_F(NoteStoreTest, ChildrenOfACollapsedHeadingAreCompactedLikeAnyOther) {
    FillStore(3);
    main.Doc().RangeOf(1) = NoteRange{2, 1};
    const std::int32_t child = AddHeading("child", NoteRange{0, 2});
    main.Doc().olTree.Items(child).ChangeLevelBy(1);
    ASSERT_FALSE(main.Doc().olTree.Items(1).Expanded());
    ASSERT_EQ(main.Doc().olTree.Items(2).Level(), 2);
    app.Run([this] { main.Doc().CompactStore(); });
    EXPECT_EQ(app.StoreLines(), (std::vector<std::string>{"s2", "s0", "s1"}));
    EXPECT_EQ(app.StoredNote(2), (std::vector<std::string>{"s0", "s1"}));
}

TEST_F(NoteStoreTest, LinesThatTwoRangesShareAreKeptForBoth) {
    // Lines move into the new store; a line a second range also names must not
    // arrive there empty.
    FillStore(4);
    main.Doc().RangeOf(1) = NoteRange{1, 2};
    AddHeading("overlap", NoteRange{2, 2});
    app.Run([this] { main.Doc().CompactStore(); });
    ASSERT_TRUE(app.failures.shown.empty());
    EXPECT_EQ(app.StoreLines(), (std::vector<std::string>{"s1", "s2", "s2", "s3"}));
    EXPECT_EQ(app.StoredNote(2), (std::vector<std::string>{"s2", "s3"}));
}

TEST_F(NoteStoreTest, ACompactionThatMeetsABrokenRangeChangesNothing) {
    FillStore(4);
    main.Doc().RangeOf(1) = NoteRange{3, 1};
    AddHeading("broken", NoteRange{2, 5});
    const std::vector<std::string> before = app.StoreLines();
    app.Run([this] { main.Doc().CompactStore(); });
    EXPECT_EQ(app.failures.shown, std::vector<std::string>{std::string(msg::ListIndex) + "。"});
    EXPECT_EQ(app.StoreLines(), before);
    EXPECT_EQ(app.Range(1).Start, 3);
    EXPECT_EQ(app.Range(2).Start, 2);
}

TEST_F(NoteStoreTest, RepeatedCommitsOfOneNoteNeverFillTheStore) {
    for (int i = 1; i <= 163; ++i) {
        Edit(NumberedText(100, "commit " + std::to_string(i)));
        Commit();
    }
    ASSERT_TRUE(app.failures.shown.empty());
    EXPECT_EQ(main.Doc().NoteStore->Count(), 16300);

    Edit(NumberedText(100, "commit 164"));
    Commit();
    EXPECT_TRUE(app.failures.shown.empty());
    EXPECT_EQ(main.Doc().NoteStore->Count(), 100) << "the stale copies were dropped";
    EXPECT_EQ(app.Range(1).Start, 0);
    EXPECT_EQ(app.StoredNote(1), NumberedLines(100, "commit 164"));
    EXPECT_EQ(app.Caption(1), "commit 164 0");
    EXPECT_FALSE(app.note.Modified());
}

TEST_F(NoteStoreTest, CompactionDuringACommitKeepsTheOtherNotes) {
    Edit("first note\r\nline 2");
    Commit();
    app.Run(&TMain::mnAddNodeClick);
    for (int i = 1; i <= 170; ++i) {
        Edit(NumberedText(100, "round " + std::to_string(i)));
        Commit();
    }
    ASSERT_TRUE(app.failures.shown.empty());
    EXPECT_EQ(app.StoredNote(1), (std::vector<std::string>{"first note", "line 2"}));
    EXPECT_EQ(app.StoredNote(2), NumberedLines(100, "round 170"));
    EXPECT_LE(main.Doc().NoteStore->Count(), 16368);
}

TEST_F(NoteStoreTest, ALargeNoteCanBeCommittedAgainOverItsOwnCopy) {
    Edit(NumberedText(9000, "v1"));
    Commit();
    Edit(NumberedText(9000, "v2"));
    Commit();
    EXPECT_TRUE(app.failures.shown.empty());
    EXPECT_EQ(main.Doc().NoteStore->Count(), 9000);
    EXPECT_EQ(app.StoredNote(1), NumberedLines(9000, "v2"));
}

TEST_F(NoteStoreTest, ACommitBeyondTheLiveNotesFailsAndChangesNothing) {
    Edit(NumberedText(16300, "big"));
    Commit();
    app.Run(&TMain::mnAddNodeClick);
    Edit("old\r\n");
    Commit();
    ASSERT_TRUE(app.failures.shown.empty());

    const std::vector<std::string> storeBefore = app.StoreLines();
    const NoteRange rangeBefore = app.Range(2);
    const std::string text = NumberedText(100, "new");
    Edit(text);
    app.note.SetSelStart(12);
    app.note.SetSelLength(4);
    main.MarkUnmodified();
    Commit();

    EXPECT_EQ(app.failures.shown,
              std::vector<std::string>{std::string(msg::DocumentLinesFull) + "。"});
    EXPECT_EQ(app.StoreLines(), storeBefore);
    EXPECT_EQ(app.Range(2).Start, rangeBefore.Start);
    EXPECT_EQ(app.Range(2).Count, rangeBefore.Count);
    EXPECT_EQ(app.Caption(2), "old");
    EXPECT_EQ(app.note.Text(), text);
    EXPECT_TRUE(app.note.Modified());
    EXPECT_TRUE(app.note.WordWrap());
    EXPECT_EQ(app.note.SelStart(), 12);
    EXPECT_EQ(app.note.SelLength(), 4);
    EXPECT_EQ(main.DocModified(), 0);
    for (std::int32_t i = 1; i <= main.Doc().olTree.ItemCount(); ++i)
        EXPECT_LE(app.Range(i).Start + app.Range(i).Count, main.Doc().NoteStore->Count());
}

TEST_F(NoteStoreTest, ClickingAnotherHeadingCommitsTheOldAndShowsTheNew) {
    main.Doc().NoteStore->Add("note of h2");
    AddHeading("h2", NoteRange{0, 1});
    app.TypeNote("typed into h1");

    app.ClickItem(2);
    EXPECT_TRUE(app.failures.shown.empty());
    EXPECT_EQ(app.Caption(1), "typed into h1");
    EXPECT_EQ(app.StoredNote(1), std::vector<std::string>{"typed into h1"});
    EXPECT_EQ(main.Doc().olTree.SelectedItem(), 2);
    EXPECT_EQ(app.note.Text(), "note of h2\r\n");
    EXPECT_TRUE(app.note.Focused()) << "the focus returns to the editor";
    EXPECT_EQ(main.DocModified(), 1);

    // Back to heading 1 without edits: nothing is committed.
    const int lines = main.Doc().NoteStore->Count();
    app.ClickItem(1);
    EXPECT_EQ(main.Doc().NoteStore->Count(), lines);
    EXPECT_EQ(app.note.Text(), "typed into h1\r\n");
}

TEST_F(NoteStoreTest, ClickingTheSelectedHeadingStoresAndReloadsItsNote) {
    const std::string line300(300, 'x');
    app.TypeNote(line300);
    app.ClickItem(1);
    EXPECT_EQ(main.Doc().NoteStore->Count(), 2);
    EXPECT_EQ(app.note.Text(), std::string(255, 'x') + "\r\n" + std::string(45, 'x') + "\r\n")
        << "shown again from the store";
    EXPECT_TRUE(app.note.Focused());
}

// Cut and Paste change the note while the outline keeps the focus, so no enter
// comes before the next press or key there; that press or key still stores the
// change into the heading highlighted while it was made.
TEST_F(NoteStoreTest, APressOrKeyInTheFocusedOutlineFirstStoresWhatCutOrPasteChanged) {
    using Action = std::function<void(MemoryApp&)>;
    const struct {
        const char* what;
        Action action;
        std::int32_t selectedAfter;
    } moves[] = {
        {"a key", [](MemoryApp& a) { a.TreeKey(TOutline::Key::Down); }, 2},
        {"a click on another heading", [](MemoryApp& a) { a.ClickRow(1); }, 2},
        {"a click on the same heading", [](MemoryApp& a) { a.ClickRow(0); }, 1},
        {"a press off the rows released on one",
         [](MemoryApp& a) {
             a.Run([&] { a.main.Doc().olTree.UserPress(-1); });
             a.Run([&] { a.main.Doc().olTree.UserRelease(1); });
         },
         1},
        {"a double-click on another heading",
         [](MemoryApp& a) {
             a.Run([&] { a.main.Doc().olTree.UserDoubleClick(1); });
             a.Run([&] { a.main.Doc().olTree.UserRelease(1); });
         },
         2},
    };
    const struct {
        const char* what;
        void (TMain::*command)();
        const char* stored;
    } commands[] = {{"Paste", &TMain::mnPasteClick, "pasted one two"},
                    {"Cut", &TMain::mnCutClick, "two"}};
    for (const auto& command : commands) {
        for (const auto& move : moves) {
            SCOPED_TRACE(std::string(command.what) + ", then " + move.what);
            MemoryApp app;
            TMain& main = app.main;
            app.TypeNote("one two");
            app.Run(&TMain::mnAddNodeClick);
            app.TypeNote("note of h2");
            app.ClickItem(1);
            // Tab into the outline: the enter has nothing to store.
            app.Run([&] { app.focus.SetFocus(MemoryFocus::Control::Tree); });
            app.clipboard.SetText("pasted ");
            app.note.SetSelStart(0);
            app.note.SetSelLength(4);
            if (command.command == &TMain::mnPasteClick)
                app.note.SetSelLength(0);
            app.Run(command.command);
            ASSERT_EQ(app.focus.Focused(), MemoryFocus::Control::Tree);
            ASSERT_TRUE(app.note.Modified());

            move.action(app);
            EXPECT_TRUE(app.failures.shown.empty());
            EXPECT_EQ(main.Doc().olTree.SelectedItem(), move.selectedAfter);
            EXPECT_EQ(app.StoredNote(1), std::vector<std::string>{command.stored});
            EXPECT_EQ(app.Caption(1), command.stored);
            EXPECT_EQ(app.StoredNote(2), std::vector<std::string>{"note of h2"});
            EXPECT_EQ(app.note.Text(), (move.selectedAfter == 1 ? std::string(command.stored)
                                                                : std::string("note of h2")) +
                                           "\r\n");
        }
    }
}

TEST_F(NoteStoreTest, WhileSuppressedTheTreeClickDoesNothing) {
    app.TypeNote("pending");
    main.WithTreeClickSuppressed([&] { app.Run(&TMain::olTreeClick); });
    EXPECT_EQ(app.note.Text(), "pending");
    EXPECT_TRUE(app.note.Modified());
}

TEST_F(NoteStoreTest, AttachNewRangeGivesTheNewHeadingAnEmptyRangeAtTheEnd) {
    FillStore(7);
    const std::int32_t n = main.Doc().olTree.Add(0, "new");
    main.Doc().AttachNewRange(static_cast<std::int16_t>(n));
    EXPECT_EQ(app.Range(n).Start, 7);
    EXPECT_EQ(app.Range(n).Count, 0);
}

TEST_F(NoteStoreTest, AttachNewRangeNeverGivesAHeadingASecondRange) {
    // Item numbers past 32767 reach AttachNewRange by their low 16 bits: 32768 and
    // above turn negative, 65537 names heading 1 again.
    for (std::int32_t i = 2; i <= 65537; ++i)
        main.Doc().olTree.Add(0, "h");
    NoteRange* first = &main.Doc().RangeOf(1);
    for (const std::int32_t item : {32768, 65535, 65537}) {
        SCOPED_TRACE(item);
        try {
            main.Doc().AttachNewRange(static_cast<std::int16_t>(item));
            ADD_FAILURE() << "attached";
        } catch (const EOutlineError& e) {
            EXPECT_EQ(e.Message(), msg::OutlineIndexNotFound);
        }
        EXPECT_EQ(main.Doc().olTree.Items(item).Data(), nullptr);
    }
    EXPECT_EQ(&main.Doc().RangeOf(1), first);
}

TEST_F(NoteStoreTest, ClearDocumentEmptiesEditorStoreAndOutlineButNotTheFlag) {
    app.TypeNote("text");
    Commit();
    AddHeading("h2", NoteRange{0, 1});
    app.Run(&TMain::ClearDocument);
    EXPECT_EQ(app.note.Text(), "");
    EXPECT_FALSE(app.note.Modified());
    EXPECT_EQ(main.Doc().NoteStore->Count(), 0);
    EXPECT_EQ(main.Doc().olTree.ItemCount(), 0);
    EXPECT_EQ(main.DocModified(), 1);

    app.Run([this] { main.Doc().FreeAllRanges(); });
    app.Run(&TMain::StartNewDocument);
    EXPECT_TRUE(app.failures.shown.empty());
    EXPECT_EQ(main.Doc().olTree.ItemCount(), 1);
    EXPECT_EQ(app.Range(1).Start, 0);
    EXPECT_EQ(main.DocModified(), 0);
}

// The sanitizer build's leak check is what fails here if a range is left behind.
TEST(MainWindowLifetime, DestroyingTheWindowWithoutFormDestroyReleasesItsRanges) {
    MemoryApp parts;
    {
        TMain other(TMainComponents{parts.note, parts.path, parts.openDialog, parts.saveDialog,
                                    parts.messages, parts.beep, parts.cursor, parts.failures,
                                    parts.help, parts.window, parts.outlinePanel, parts.aboutForm,
                                    SystemFileSystem(), parts.settings, parts.findBar});
        other.FormCreate();
        other.mnAddNodeClick();
        other.mnAddNodeClick();
        ASSERT_EQ(other.Doc().olTree.ItemCount(), 3);
        for (std::int32_t i = 1; i <= 3; ++i)
            ASSERT_NE(other.Doc().olTree.Items(i).Data(), nullptr);
    }
    EXPECT_TRUE(parts.failures.shown.empty());
}

} // namespace
