// The outline editing commands through TMain over in-memory parts: Insert above,
// Add at end, Delete, Level right and left, Move up and down, drops, Cut, Copy, Paste, Split and Add text, their
// refusals, and what a failing step leaves behind.

#include "support/memory_app.h"
#include "support/outline_text.h"

#include "platform/errors.h"
#include "platform/sjis.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace moriso;

namespace {

std::string Shown(const std::string& message) {
    return message + "。";
}

std::string NumberedText(int lines, const std::string& tag) {
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += tag + " " + std::to_string(i) + "\r\n";
    return text;
}

struct OutlineCommandsTest : ::testing::Test {
    MemoryApp app;
    TMain& main = app.main;

    // Replaces the document with headings given as lines whose leading tabs are
    // the depth below the top level; each heading's note is its caption as one
    // line. Heading 1 ends selected and shown; the document counts as unmodified.
    void Build(const std::string& text) {
        BuildOutline(main, text, [](const std::string& caption) { return "note " + caption; });
        main.ShowNote();
        main.MarkUnmodified();
        app.note.SetFocus();
    }
    // Adds top-level headings with empty notes until the outline holds `count`.
    void GrowTo(std::int32_t count) {
        while (main.Doc().olTree.ItemCount() < count)
            main.Doc().AttachNewRange(static_cast<std::int16_t>(main.Doc().olTree.Add(0, "h")));
    }
    void Select(std::int32_t item) {
        main.WithTreeClickSuppressed([&] { main.Doc().olTree.SetSelectedItem(item); });
        main.ShowNote();
    }
    std::int32_t Selected() { return main.Doc().olTree.SelectedItem(); }
    // The user's edit: the editor holds `text` and carries the mark.
    void Edit(const std::string& text) {
        app.FocusNoteByUser();
        app.note.SetText(text);
        app.note.SetModified(true);
    }
    void ExpectEveryHeadingHasARange() {
        for (std::int32_t i = 1; i <= main.Doc().olTree.ItemCount(); ++i)
            EXPECT_NE(main.Doc().olTree.Items(i).Data(), nullptr) << "heading " << i;
    }
};

// ---- Insert above and Add at end ----

TEST_F(OutlineCommandsTest, InsertAboveTheFirstHeadingMakesAndSelectsANewHeadingOne) {
    Build("a\nb");
    Edit("edited a");
    app.Run(&TMain::mnInsNodeClick);
    ASSERT_TRUE(app.failures.shown.empty());
    EXPECT_EQ(app.Outline(), " @1 edited a@1 b@1");
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(app.StoredNote(2), std::vector<std::string>{"edited a"}) << "pending edits stored";
    EXPECT_EQ(app.Range(1).Start, main.Doc().NoteStore->Count());
    EXPECT_EQ(app.Range(1).Count, 0);
    EXPECT_EQ(app.note.Text(), "");
    EXPECT_TRUE(app.note.Modified());
    EXPECT_TRUE(app.note.Focused());
    EXPECT_EQ(main.SuppressTreeClick(), 0);
    EXPECT_EQ(main.DocModified(), 1);
}

TEST_F(OutlineCommandsTest, InsertAboveAHeadingWithSubHeadingsLeavesThemBelow) {
    Build("a\nb\n\tb1\n\tb2\nc");
    Select(2);
    app.Run(&TMain::mnInsNodeClick);
    EXPECT_EQ(app.Outline(), "a@1  @1 b@1 b1@2 b2@2 c@1");
    EXPECT_EQ(Selected(), 2);
    EXPECT_EQ(main.DocModified(), 0) << "nothing was pending, so nothing was committed";
}

TEST_F(OutlineCommandsTest, ANewHeadingCountsAsAChangeOnceItsEmptyNoteIsCommitted) {
    Build("a");
    app.Run(&TMain::mnAddNodeClick);
    EXPECT_EQ(app.Caption(2), " ");
    EXPECT_EQ(main.DocModified(), 0);
    app.ClickItem(1);
    EXPECT_EQ(main.DocModified(), 1);
    EXPECT_EQ(app.Caption(2), "") << "committed empty";
    app.ClickItem(2);
    EXPECT_EQ(app.Caption(2), " ") << "shown empty";
}

TEST_F(OutlineCommandsTest, AddAtEndGoesBelowTheWholeOutlineAtTheTopLevel) {
    Build("a\n\tb\n\t\tc\nd\n\te\n\t\tf");
    main.Doc().olTree.Items(1).Expand();
    main.Doc().olTree.Items(2).Expand();
    Select(3);
    ASSERT_EQ(main.Doc().olTree.Items(3).Level(), 3);
    Edit("pending c");
    app.Run(&TMain::mnAddNodeClick);
    EXPECT_EQ(app.Outline(), "a@1 b@2 pending c@3 d@1 e@2 f@3  @1");
    EXPECT_EQ(Selected(), 7);
    EXPECT_EQ(app.note.Text(), "");
    EXPECT_TRUE(app.note.Modified());
    EXPECT_TRUE(app.note.Focused());
    EXPECT_EQ(main.SuppressTreeClick(), 0);
    ExpectEveryHeadingHasARange();
}

TEST_F(OutlineCommandsTest, AtTheHeadingLimitInsertAddAndSplitBeepAndChangeNothing) {
    GrowTo(TMain::MaxHeadings);
    app.TypeNote("first\r\nsecond");
    app.note.SetSelStart(7);
    app.clipboard.SetText("clip");
    const int storeBefore = main.Doc().NoteStore->Count();
    for (auto command : {&TMain::mnInsNodeClick, &TMain::mnAddNodeClick, &TMain::mnSplitClick}) {
        app.Run(command);
        EXPECT_EQ(main.Doc().olTree.ItemCount(), TMain::MaxHeadings);
        EXPECT_EQ(main.Doc().NoteStore->Count(), storeBefore) << "nothing committed";
        EXPECT_EQ(app.note.Text(), "first\r\nsecond");
        EXPECT_TRUE(app.note.Modified());
        EXPECT_EQ(app.note.SelStart(), 7);
        EXPECT_EQ(app.clipboard.Text(), "clip");
        EXPECT_EQ(Selected(), 1);
    }
    EXPECT_EQ(app.beep.beeps, 3);
    // Each beep says why, for a user who cannot see what did not happen.
    EXPECT_THAT(app.beep.reasons, ::testing::Each(::testing::HasSubstr("32767")));
    EXPECT_EQ(app.beep.reasons.size(), 3u);
    EXPECT_TRUE(app.failures.shown.empty());

    // One below the limit the commands still work, up to it.
    app.Run(&TMain::mnDelClick);
    app.Run(&TMain::mnAddNodeClick);
    EXPECT_EQ(main.Doc().olTree.ItemCount(), TMain::MaxHeadings);
    EXPECT_EQ(Selected(), TMain::MaxHeadings);
    EXPECT_TRUE(app.failures.shown.empty());
    ExpectEveryHeadingHasARange();
}

TEST_F(OutlineCommandsTest, ACommandThatFailsLeavesTheEditorVisibleAndClicksHeard) {
    app.TypeNote("text");
    main.Doc().FreeAllRanges();
    for (auto command : {&TMain::mnInsNodeClick, &TMain::mnSplitClick}) {
        app.note.SetModified(false);
        app.Run(command);
        EXPECT_TRUE(app.note.Visible());
        EXPECT_EQ(main.SuppressTreeClick(), 0);
    }
    EXPECT_EQ(app.failures.shown, std::vector<std::string>(2, Shown(msg::OutlineIndexInvalid)));
    EXPECT_EQ(app.note.Text(), "") << "Insert above emptied the editor before it failed";

    app.note.SetText("split me");
    app.note.SetSelStart(5);
    app.Run(&TMain::mnSplitClick);
    EXPECT_EQ(app.note.Text(), "split me") << "a failed split keeps the note";
    EXPECT_EQ(app.note.SelStart(), 5);
    EXPECT_TRUE(app.note.Visible());
    EXPECT_TRUE(app.note.Focused());
    EXPECT_EQ(main.SuppressTreeClick(), 0);

    // Add at end rebuilds an outline that has lost all its headings.
    app.Run(&TMain::mnAddNodeClick);
    EXPECT_EQ(main.Doc().olTree.ItemCount(), 1);
    EXPECT_EQ(app.failures.shown.size(), 3u);
    ExpectEveryHeadingHasARange();
}

// ---- Delete ----

TEST_F(OutlineCommandsTest, DeleteOfTheOnlyHeadingBeeps) {
    app.TypeNote("text");
    app.Run(&TMain::mnDelClick);
    EXPECT_EQ(app.beep.beeps, 1);
    EXPECT_THAT(app.beep.reasons, ::testing::ElementsAre(::testing::HasSubstr("削除できません")));
    EXPECT_EQ(main.Doc().olTree.ItemCount(), 1);
    EXPECT_EQ(app.note.Text(), "text");
    EXPECT_TRUE(app.note.Modified());
    EXPECT_EQ(main.DocModified(), 0);
}

TEST_F(OutlineCommandsTest, DeleteOfTheOnlyTopLevelHeadingWithSubHeadingsBeeps) {
    Build("top\n\tchild\n\t\tgrandchild");
    Edit("pending");
    app.Run(&TMain::mnDelClick);
    EXPECT_EQ(app.beep.beeps, 1);
    EXPECT_EQ(app.Outline(), "top@1 child@2 grandchild@3");
    EXPECT_EQ(app.note.Text(), "pending");
    EXPECT_EQ(main.DocModified(), 0);
    EXPECT_TRUE(app.failures.shown.empty());
}

TEST_F(OutlineCommandsTest, DeletePassesTheSelectionOnAndShowsItsNote) {
    struct Case {
        const char* name;
        std::int32_t deleted;
        std::string outlineAfter;
        std::int32_t selectedAfter;
        std::string noteAfter;
        bool focusInEditor; // only when the row moved and OnClick ran
    };
    // a, b (b1, b2 (b21)), c
    const std::vector<Case> cases = {
        {"followed by a sibling", 2, "a@1 c@1", 2, "note c\r\n", false},
        {"the last child", 4, "a@1 b@1 b1@2 c@1", 3, "note b1\r\n", true},
        {"an only child", 5, "a@1 b@1 b1@2 b2@2 c@1", 4, "note b2\r\n", true},
        {"the last top-level heading", 6, "a@1 b@1 b1@2 b2@2 b21@3", 2, "note b\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build("a\nb\n\tb1\n\tb2\n\t\tb21\nc");
        for (std::int32_t i : {2, 4})
            main.Doc().olTree.Items(i).Expand();
        Select(c.deleted);
        app.focus.SetFocus(MemoryFocus::Control::Path);
        app.Run(&TMain::mnDelClick);
        ASSERT_TRUE(app.failures.shown.empty());
        EXPECT_EQ(app.Outline(), c.outlineAfter);
        EXPECT_EQ(Selected(), c.selectedAfter);
        EXPECT_EQ(app.note.Text(), c.noteAfter);
        EXPECT_EQ(app.note.Focused(), c.focusInEditor);
        EXPECT_EQ(main.DocModified(), 1);
        ExpectEveryHeadingHasARange();
    }
}

TEST_F(OutlineCommandsTest, DeleteTakesTheWholeSubtreeAfterCommittingItsEdits) {
    Build("a\nb\n\tb1\n\t\tb11\n\tb2\nc");
    Select(2);
    std::vector<std::string> storeBefore = app.StoreLines();
    app.TypeNote("typed ");
    app.Run(&TMain::mnDelClick);
    EXPECT_EQ(main.Doc().olTree.ItemCount(), 2);
    EXPECT_EQ(app.Outline(), "a@1 c@1");
    // The typing reached the store before the heading went, so undo gives it back.
    storeBefore.push_back("typed note b");
    EXPECT_EQ(app.StoreLines(), storeBefore);
    EXPECT_EQ(app.note.Text(), "note c\r\n");
    EXPECT_FALSE(app.note.Modified());
}

// ---- Level right ----

TEST_F(OutlineCommandsTest, LevelRightWithoutAPreviousSiblingBeepsAfterCommitting) {
    for (const std::int32_t item : {1, 3}) {
        SCOPED_TRACE(item);
        Build("a\nb\n\tb1\n\tb2");
        main.Doc().olTree.Items(2).Expand();
        Select(item);
        app.TypeNote("pending ");
        const int beeps = app.beep.beeps;
        app.Run(&TMain::mnLevelDownClick);
        EXPECT_EQ(app.beep.beeps, beeps + 1);
        EXPECT_THAT(app.beep.reasons.back(), ::testing::HasSubstr("レベルを右へ移せません"));
        EXPECT_EQ(main.Doc().olTree.Items(item).Level(), item == 1 ? 1 : 2);
        EXPECT_EQ(main.Doc().olTree.ItemCount(), 4);
        EXPECT_EQ(app.StoredNote(item).front(),
                  "pending note " + std::string(item == 1 ? "a" : "b1"));
        EXPECT_FALSE(app.note.Modified());
        EXPECT_TRUE(app.failures.shown.empty());
    }
}

// The four commands that move a heading with its subtree. After each move the
// heading is selected and shown (its new parent expanded), its note is in the
// editor, which has the focus, every heading keeps its own note, and undo puts
// the outline back as one step. A refusal beeps after the commit and changes
// nothing else.
TEST_F(OutlineCommandsTest, MoveCommandsCarryTheSubtreeAndShowTheMovedHeading) {
    struct Case {
        const char* name;
        void (TMain::*command)();
        const char* outline;
        std::vector<std::int32_t> expanded;
        std::int32_t select;
        const char* after; // "" when refused
        std::int32_t selectedAfter;
    };
    const char* const tree = "a\nb\n\tb1\n\tb2\n\t\tb21\n\tb3\nc";
    const std::vector<Case> cases = {
        // Onto a collapsed parent: the heading stays in sight, the parent opens.
        {"right onto collapsed", &TMain::mnLevelDownClick, "a\nb\n\tb1\nc", {}, 4,
         "a@1 b@1 b1@2 c@2", 4},
        {"right onto expanded", &TMain::mnLevelDownClick, tree, {2}, 4,
         "a@1 b@1 b1@2 b2@3 b21@4 b3@2 c@1", 4},
        {"right, first child", &TMain::mnLevelDownClick, tree, {2}, 3, "", 3},
        // Its following siblings stay under the old parent.
        {"left", &TMain::mnLevelUpClick, tree, {2}, 4, "a@1 b@1 b1@2 b3@2 b2@1 b21@2 c@1", 5},
        {"left, top level", &TMain::mnLevelUpClick, tree, {}, 2, "", 2},
        {"up", &TMain::mnMoveUpClick, tree, {2}, 4, "a@1 b@1 b2@2 b21@3 b1@2 b3@2 c@1", 3},
        {"up, first", &TMain::mnMoveUpClick, tree, {2}, 3, "", 3},
        {"up, top level", &TMain::mnMoveUpClick, tree, {}, 7, "a@1 c@1 b@1 b1@2 b2@2 b21@3 b3@2", 2},
        {"down", &TMain::mnMoveDownClick, tree, {2, 4}, 4, "a@1 b@1 b1@2 b3@2 b2@2 b21@3 c@1", 5},
        {"down, last", &TMain::mnMoveDownClick, tree, {2}, 6, "", 6},
        {"down, collapsed subtree", &TMain::mnMoveDownClick, tree, {}, 1,
         "b@1 b1@2 b2@2 b21@3 b3@2 a@1 c@1", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.outline);
        for (std::int32_t item : c.expanded)
            main.Doc().olTree.Items(item).Expand();
        Select(c.select);
        const std::string caption = main.Doc().olTree.Items(c.select).Text();
        Edit(caption + "\r\nx");
        app.focus.SetFocus(MemoryFocus::Control::Tree);
        const std::string before = app.Outline();
        const std::size_t steps = main.UndoableSteps();
        const int beeps = app.beep.beeps;
        app.Run(c.command);
        ASSERT_TRUE(app.failures.shown.empty());
        EXPECT_EQ(app.StoredNote(Selected()).back(), "x") << "committed first";
        if (*c.after == '\0') {
            EXPECT_EQ(app.beep.beeps, beeps + 1);
            EXPECT_EQ(app.Outline(), before);
            EXPECT_EQ(Selected(), c.select);
            continue;
        }
        EXPECT_EQ(app.beep.beeps, beeps);
        EXPECT_EQ(app.Outline(), c.after);
        EXPECT_EQ(Selected(), c.selectedAfter);
        EXPECT_TRUE(main.Doc().olTree.Items(Selected()).IsVisible());
        EXPECT_EQ(main.Doc().olTree.Items(Selected()).Text(), caption);
        EXPECT_EQ(app.note.Text(), caption + "\r\nx\r\n");
        EXPECT_TRUE(app.note.Focused());
        EXPECT_EQ(main.DocModified(), 1);
        for (std::int32_t i = 1; i <= main.Doc().olTree.ItemCount(); ++i) {
            if (i != Selected()) {
                EXPECT_EQ(app.StoredNote(i).front(), "note " + main.Doc().olTree.Items(i).Text());
            }
        }
        EXPECT_EQ(main.UndoableSteps(), steps + 1);
        app.Run(&TMain::mnUndoClick);
        EXPECT_EQ(app.Outline(), before);
        EXPECT_EQ(Selected(), c.select);
        app.Run(&TMain::mnRedoClick);
        EXPECT_EQ(app.Outline(), c.after);
    }
}

TEST_F(OutlineCommandsTest, LevelRightBelowAParentAtLevel256IsRefusedWithTheMessage) {
    std::string text;
    for (int depth = 0; depth < 256; ++depth)
        text +=
            std::string(static_cast<std::size_t>(depth), '\t') + "d" + std::to_string(depth) + "\n";
    text += std::string(255, '\t') + "sibling\n";
    Build(text);
    for (std::int32_t i = 1; i <= 256; ++i)
        main.Doc().olTree.Items(i).Expand();
    Select(257);
    ASSERT_EQ(main.Doc().olTree.Items(256).Level(), 256);
    const std::size_t steps = main.UndoableSteps();
    app.Run(&TMain::mnLevelDownClick);
    EXPECT_EQ(app.failures.shown, std::vector<std::string>{Shown(msg::OutlineTooDeep)});
    EXPECT_EQ(main.Doc().olTree.Items(257).Level(), 256);
    EXPECT_EQ(Selected(), 257);
    EXPECT_EQ(app.beep.beeps, 0);
    EXPECT_EQ(main.UndoableSteps(), steps) << "nothing moved, nothing to undo";
    EXPECT_EQ(app.note.Text(), "note sibling\r\n");
    // A drop under the heading at level 256 is refused the same way, without a word.
    app.Run([this] { main.olTreeDrop(257, 256, DropZone::Into); });
    app.Run([this] { main.olTreeDrop(257, 256, DropZone::After); });
    EXPECT_EQ(main.Doc().olTree.Items(257).Level(), 256);
    EXPECT_EQ(main.UndoableSteps(), steps);
    EXPECT_EQ(app.failures.shown.size(), 1U);
}

// A drop goes where the third of the row says, never into the dragged heading's
// own subtree, and one that leaves the heading where it is adds no undo step.
TEST_F(OutlineCommandsTest, DropsFollowTheThirdsOfTheRow) {
    struct Case {
        const char* name;
        std::int32_t dragged, target;
        DropZone zone;
        const char* after; // "" when nothing changes
        bool open = true;  // b expanded
    };
    // a, b (b1, b2), c
    const std::vector<Case> cases = {
        {"before", 4, 1, DropZone::Before, "b2@1 a@1 b@1 b1@2 c@1"},
        {"after, collapsed target", 1, 5, DropZone::After, "b@1 b1@2 b2@2 c@1 a@1"},
        {"after, expanded target: first child", 5, 2, DropZone::After, "a@1 b@1 c@2 b1@2 b2@2"},
        {"into: last child", 1, 5, DropZone::Into, "b@1 b1@2 b2@2 c@1 a@2"},
        {"into an expanded heading", 5, 2, DropZone::Into, "a@1 b@1 b1@2 b2@2 c@2"},
        {"into the collapsed heading right below", 1, 2, DropZone::Into, "b@1 b1@2 b2@2 a@2 c@1",
         false},
        {"into the heading right below, without sub-headings", 3, 4, DropZone::Into,
         "a@1 b@1 b2@2 b1@3 c@1"},
        {"into itself", 2, 2, DropZone::Into, ""},
        {"into its own sub-heading", 2, 3, DropZone::Into, ""},
        {"after its own sub-heading", 2, 4, DropZone::After, ""},
        {"where it is", 3, 4, DropZone::Before, ""},
        {"where it is, after the one above", 4, 3, DropZone::After, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build("a\nb\n\tb1\n\tb2\nc");
        if (c.open)
            main.Doc().olTree.Items(2).Expand();
        Select(c.dragged);
        const std::string caption = main.Doc().olTree.Items(c.dragged).Text();
        const std::string before = app.Outline();
        const std::size_t steps = main.UndoableSteps();
        app.Run([&] { main.olTreeDrop(c.dragged, c.target, c.zone); });
        if (*c.after == '\0') {
            EXPECT_EQ(app.Outline(), before);
            EXPECT_EQ(main.UndoableSteps(), steps);
            EXPECT_EQ(main.DocModified(), 0);
            continue;
        }
        EXPECT_EQ(app.Outline(), c.after);
        EXPECT_EQ(main.Doc().olTree.Items(Selected()).Text(), caption);
        EXPECT_TRUE(main.Doc().olTree.Items(Selected()).IsVisible());
        EXPECT_EQ(app.note.Text(), "note " + caption + "\r\n");
        EXPECT_TRUE(app.note.Focused());
        EXPECT_EQ(main.UndoableSteps(), steps + 1);
        app.Run(&TMain::mnUndoClick);
        EXPECT_EQ(app.Outline(), before);
    }
}

// ---- Cut, Copy and Paste ----

TEST_F(OutlineCommandsTest, CopyLeavesTheCaretAtTheStartOfTheFormerSelection) {
    app.TypeNote("abcdef");
    app.note.SetSelStart(2);
    app.note.SetSelLength(3);
    app.Run(&TMain::mnCopyClick);
    EXPECT_EQ(app.clipboard.Text(), "cde");
    EXPECT_EQ(app.note.SelStart(), 2);
    EXPECT_EQ(app.note.SelLength(), 0);
}

TEST_F(OutlineCommandsTest, CutCopyAndPasteActOnTheEditorWhereverTheFocusIs) {
    app.note.SetText("abcdef");
    app.note.SetSelStart(1);
    app.note.SetSelLength(2);
    app.Run([this] { app.focus.SetFocus(MemoryFocus::Control::Tree); });

    app.clipboard.SetText("keep");
    app.Run(&TMain::mnCutClick);
    EXPECT_EQ(app.clipboard.Text(), "bc");
    EXPECT_EQ(app.note.Text(), "adef");
    EXPECT_TRUE(app.note.Modified());

    app.note.SetSelStart(4);
    app.Run(&TMain::mnPasteClick);
    EXPECT_EQ(app.note.Text(), "adefbc");

    app.note.SetSelStart(0);
    app.note.SetSelLength(1);
    app.Run(&TMain::mnCopyClick);
    EXPECT_EQ(app.clipboard.Text(), "a");

    EXPECT_EQ(app.focus.Focused(), MemoryFocus::Control::Tree);
    EXPECT_EQ(main.Doc().NoteStore->Count(), 0) << "the commands commit nothing";
    EXPECT_EQ(main.DocModified(), 0);
}

TEST_F(OutlineCommandsTest, CutOrCopyWithNothingSelectedKeepTheClipboard) {
    app.TypeNote("abc");
    app.clipboard.SetText("keep");
    app.Run(&TMain::mnCutClick);
    app.Run(&TMain::mnCopyClick);
    EXPECT_EQ(app.clipboard.Text(), "keep");
    EXPECT_EQ(app.note.Text(), "abc");
}

// ---- Split ----

struct SplitCase {
    const char* name;
    std::string note;
    int selStart;
    int selLength;
    std::optional<std::string> clipboardBefore;
    std::string upperNote; // the editor's text afterwards
    std::string upperCaption;
    std::vector<std::string> upperStored;
    std::vector<std::string> lowerStored;
    std::string lowerCaption;
    std::optional<std::string> clipboardAfter;
};

TEST_F(OutlineCommandsTest, SplitMovesTheTextBeforeTheCaretIntoANewHeadingAbove) {
    // The text itself moves: whatever the clipboard held stays there, and with
    // nothing before the caret the new heading gets an empty note, never the
    // clipboard's text.
    const std::vector<SplitCase> cases = {
        {"caret inside the second line",
         "line1\r\nline2\r\nline3",
         9,
         0,
         "old",
         "line1\r\nli",
         "line1",
         {"line1", "li"},
         {"ne2", "line3"},
         "ne2",
         "old"},
        {"caret at the end",
         "one\r\ntwo",
         8,
         0,
         std::nullopt,
         "one\r\ntwo",
         "one",
         {"one", "two"},
         {},
         "",
         std::nullopt},
        {"caret at the start, a password on the clipboard",
         "keep me",
         0,
         0,
         "secret\r\ntoken",
         "",
         "",
         {},
         {"keep me"},
         "keep me",
         "secret\r\ntoken"},
        {"caret at the start, empty clipboard",
         "keep me",
         0,
         0,
         std::nullopt,
         "",
         "",
         {},
         {"keep me"},
         "keep me",
         std::nullopt},
        {"a selection starting at the start",
         "abcdef",
         0,
         3,
         "clip",
         "",
         "",
         {},
         {"abcdef"},
         "abcdef",
         "clip"},
        {"a selection inside", "abcdef", 2, 3, "clip", "ab", "ab", {"ab"}, {"cdef"}, "cdef", "clip"},
        {"a double-byte character and a long line before the caret",
         std::string(300, 'a') + "\x83\x5C" + "rest",
         302,
         0,
         "clip",
         std::string(300, 'a') + "\x83\x5C",
         std::string(255, 'a'),
         {std::string(255, 'a'), std::string(45, 'a') + "\x83\x5C"},
         {"rest"},
         "rest",
         "clip"},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Build("before\nsplit\nafter");
        Select(2);
        app.FocusNoteByUser();
        app.note.SetText(c.note);
        app.note.SetModified(true);
        if (c.clipboardBefore)
            app.clipboard.SetText(*c.clipboardBefore);
        else
            app.clipboard.Empty();
        app.note.SetSelStart(c.selStart);
        app.note.SetSelLength(c.selLength);
        if (c.selStart == 0) {
            // Nothing is cut from a note at the caret's start: the split heading keeps
            // its stored note, so store it first as the user's last commit would.
            main.CommitNote(2);
            app.note.SetSelStart(c.selStart);
            app.note.SetSelLength(c.selLength);
        }
        std::vector<bool> visibleWhileOutlineChanged;
        main.Doc().olTree.OnChanged = [&] {
            visibleWhileOutlineChanged.push_back(app.note.Visible());
        };

        app.Run(&TMain::mnSplitClick);
        main.Doc().olTree.OnChanged = nullptr;
        ASSERT_TRUE(app.failures.shown.empty());
        EXPECT_EQ(main.Doc().olTree.ItemCount(), 4);
        EXPECT_EQ(Selected(), 2);
        EXPECT_EQ(main.Doc().olTree.Items(2).Level(), 1);
        EXPECT_EQ(app.Caption(2), c.upperCaption);
        EXPECT_EQ(app.StoredNote(2), c.upperStored);
        EXPECT_EQ(app.Caption(3), c.lowerCaption);
        EXPECT_EQ(app.StoredNote(3), c.lowerStored);
        EXPECT_EQ(app.note.Text(), c.upperNote);
        EXPECT_FALSE(app.note.Modified());
        EXPECT_EQ(app.clipboard.HasText(), c.clipboardAfter.has_value());
        if (c.clipboardAfter) {
            EXPECT_EQ(app.clipboard.Text(), *c.clipboardAfter);
        }
        EXPECT_TRUE(app.note.Visible());
        EXPECT_TRUE(app.note.Focused());
        EXPECT_EQ(main.SuppressTreeClick(), 0);
        EXPECT_EQ(main.DocModified(), 1);
        EXPECT_FALSE(visibleWhileOutlineChanged.empty());
        for (bool visible : visibleWhileOutlineChanged)
            EXPECT_FALSE(visible) << "the editor is hidden for the whole split";
        ExpectEveryHeadingHasARange();
    }
}

TEST_F(OutlineCommandsTest, AFailedSplitPutsTheSplitHeadingsNoteBackInTheEditor) {
    struct Case {
        const char* name;
        int otherLines; // lines of heading 1's live note
        int noteLines;
        int caretLine; // the caret stands at the start of this line
    };
    // The first fails storing the part after the caret, the second the part before.
    const std::vector<Case> cases = {
        {"the lower commit", 16300, 200, 100},
        {"the upper commit", 16250, 200, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build("big\nsplit\nafter");
        app.note.SetText(NumberedText(c.otherLines, "big"));
        app.note.SetModified(true);
        main.CommitNote(1);
        Select(2);
        const std::string note = NumberedText(c.noteLines, "split");
        app.FocusNoteByUser();
        app.note.SetText(note);
        app.note.SetModified(true);
        const int caret = static_cast<int>(NumberedText(c.caretLine, "split").size());
        app.note.SetSelStart(caret);
        app.failures.shown.clear();

        app.Run(&TMain::mnSplitClick);
        EXPECT_EQ(app.failures.shown, std::vector<std::string>{Shown(msg::DocumentLinesFull)});
        EXPECT_EQ(app.Outline(), "big 0@1 split@1 after@1");
        EXPECT_EQ(Selected(), 2);
        EXPECT_EQ(app.note.Text(), note) << "no text lost";
        EXPECT_EQ(app.note.SelStart(), caret);
        EXPECT_TRUE(app.note.Modified());
        EXPECT_TRUE(app.note.WordWrap());
        EXPECT_TRUE(app.note.Visible());
        EXPECT_TRUE(app.note.Focused());
        EXPECT_EQ(main.SuppressTreeClick(), 0);
        ExpectEveryHeadingHasARange();
        for (std::int32_t i = 1; i <= main.Doc().olTree.ItemCount(); ++i)
            EXPECT_LE(app.Range(i).Start + app.Range(i).Count, main.Doc().NoteStore->Count());
    }
}

TEST_F(OutlineCommandsTest, ASplitInAStoreFullOfStaleCopiesCompactsAndSucceeds) {
    Build("stale\nsplit");
    for (int i = 0; i < 163; ++i) {
        app.note.SetText(NumberedText(100, "copy " + std::to_string(i)));
        app.note.SetModified(true);
        main.CommitNote(1);
    }
    Select(2);
    Edit(NumberedText(300, "piece"));
    app.note.SetSelStart(static_cast<int>(NumberedText(150, "piece").size()));
    app.Run(&TMain::mnSplitClick);
    EXPECT_TRUE(app.failures.shown.empty());
    EXPECT_EQ(app.Outline(), "copy 162 0@1 piece 0@1 piece 150@1");
    EXPECT_EQ(app.StoredNote(1).back(), "copy 162 99");
    EXPECT_EQ(app.StoredNote(2).size(), 150u);
    EXPECT_EQ(app.StoredNote(3).front(), "piece 150");
    EXPECT_EQ(app.StoredNote(3).size(), 150u);
    EXPECT_EQ(main.Doc().NoteStore->Count(), 400) << "compacted on the way: only live notes stay";
}

// ---- Add text ----

struct AddTextTest : OutlineCommandsTest {
    std::filesystem::path dir;

    AddTextTest() {
        dir = std::filesystem::temp_directory_path() /
              ("moriso_add_text_" +
               std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    ~AddTextTest() override { std::filesystem::remove_all(dir); }

    std::string File(const std::string& name, const std::string& bytes) {
        const std::filesystem::path path = dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    void AddText(const std::string& fileName) {
        app.openDialog.Answer(fileName);
        app.Run(&TMain::mnAddClick);
    }
};

TEST_F(AddTextTest, CancellingTheDialogChangesNothing) {
    app.TypeNote("pending");
    app.openDialog.Answer(std::nullopt);
    app.Run(&TMain::mnAddClick);
    EXPECT_EQ(app.openDialog.Filter(), "すべてのファイル(*.*)|*.*");
    EXPECT_EQ(app.openDialog.Executions(), 1);
    EXPECT_EQ(app.note.Text(), "pending");
    EXPECT_TRUE(app.note.Modified());
    EXPECT_EQ(main.Doc().NoteStore->Count(), 0);
    EXPECT_EQ(main.DocModified(), 0);
}

TEST_F(AddTextTest, TheFilesLinesFollowTheNotesLastLineAndAreCommitted) {
    struct Case {
        std::string note;
        std::string file;
        std::string after;
        std::string caption;
    };
    const std::vector<Case> cases = {
        {"note", "x\r\ny\r\n", "note\r\nx\r\ny", "note"},
        {"note\r\n", "x\r\ny", "note\r\nx\r\ny\r\n", "note"},
        {"", "first\nsecond\rthird\r\nlast", "first\r\nsecond\r\nthird\r\nlast\r\n", "first"},
        {"note\r\n", "", "note\r\n", "note"},
        {"",
         std::string(300, 'z') + "\r\nab\x1a"
                                 "cd\r\nef",
         std::string(300, 'z') + "\r\nab\r\n", std::string(255, 'z')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.note + "|" + c.file.substr(0, 30)));
        Build("heading");
        app.note.SetText(c.note);
        const int storeBefore = main.Doc().NoteStore->Count();
        main.MarkUnmodified();
        app.focus.SetFocus(MemoryFocus::Control::Path);
        AddText(File("add.txt", c.file));
        ASSERT_TRUE(app.failures.shown.empty());
        EXPECT_EQ(app.note.Text(), c.after);
        EXPECT_FALSE(app.note.Modified());
        EXPECT_TRUE(app.note.WordWrap());
        EXPECT_TRUE(app.note.Focused());
        EXPECT_EQ(app.Caption(1), c.caption);
        EXPECT_EQ(app.Range(1).Start, storeBefore) << "committed as a fresh copy";
        EXPECT_EQ(app.Range(1).Count,
                  static_cast<int>(sjis::StoredLineCount(app.note.Text())));
        EXPECT_EQ(main.DocModified(), 1);
    }
}

TEST_F(AddTextTest, PendingEditsAreStoredTogetherWithTheFile) {
    app.TypeNote("typed");
    AddText(File("a.txt", "from file\r\n"));
    EXPECT_EQ(app.StoredNote(1), (std::vector<std::string>{"typed", "from file"}));
    EXPECT_EQ(app.Caption(1), "typed");
}

TEST_F(AddTextTest, NulBytesAreSkipped) {
    AddText(File("nul.txt", std::string("a\0b\r\n\0\0c\r\n", 10)));
    EXPECT_EQ(app.StoredNote(1), (std::vector<std::string>{"ab", "c"}));
}

TEST_F(AddTextTest, AFileThatCannotBeReadLeavesTheNoteAsItWas) {
    struct Case {
        std::string file;
        std::string message;
    };
    const std::string missing = (dir / "missing.txt").string();
    const std::vector<Case> cases = {
        {missing, msg::CannotOpenFile(missing)},
        {File("long.txt", std::string(4096, 'x')), msg::LineTooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        app.failures.shown.clear();
        app.note.SetText("pending");
        app.note.SetModified(true);
        app.focus.SetFocus(MemoryFocus::Control::Path);
        AddText(c.file);
        EXPECT_EQ(app.failures.shown, std::vector<std::string>{Shown(c.message)});
        EXPECT_EQ(app.note.Text(), "pending");
        EXPECT_TRUE(app.note.Modified());
        EXPECT_TRUE(app.note.WordWrap());
        EXPECT_TRUE(app.note.Focused());
        EXPECT_EQ(main.Doc().NoteStore->Count(), 0);
    }
}

TEST_F(AddTextTest, AFileTheDocumentCannotHoldIsRefusedBeforeTheNoteChanges) {
    const int room = 3;
    const std::string typed = NumberedText(TMemo::MaxLines - room, "typed");
    app.TypeNote(typed);
    app.focus.SetFocus(MemoryFocus::Control::Path);
    AddText(File("more.txt", NumberedText(10, "file")));
    EXPECT_EQ(app.failures.shown, std::vector<std::string>{Shown(msg::DocumentLinesFull)});
    EXPECT_EQ(app.note.Text(), typed) << "the pending text stays, nothing half added";
    EXPECT_TRUE(app.note.Modified());
    EXPECT_TRUE(app.note.WordWrap());
    EXPECT_EQ(main.Doc().NoteStore->Count(), 0) << "nothing committed";
    EXPECT_TRUE(app.note.Focused());
}

} // namespace
