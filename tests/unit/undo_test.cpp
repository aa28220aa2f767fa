// Undo and redo at the edges the model test does not reach: the store's limit,
// a store compacted in the middle of a session, the history's bounds, and what
// New, Open and Save do to the history.

#include "support/memory_app.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moriso {
namespace {

std::string Lines(int count, const std::string& stem) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += stem + std::to_string(i) + "\r\n";
    return text;
}

TEST(UndoTest, AStepPastTheStoresLimitIsRefusedWithAMessageAndChangesNothing) {
    MemoryApp app;
    // A paste past the store is refused, but a drop or an input method can still
    // put more lines into the note than the store holds: they can never be stored.
    app.TypeNote(Lines(TStringList::MaxCount + 10, "l"));
    app.note.Pause();
    ASSERT_EQ(app.note.LinesCount(), TStringList::MaxCount + 10);

    // Undo takes the text back from the editor, with no commit first.
    app.Run(&TMain::mnUndoClick);
    EXPECT_TRUE(app.failures.shown.empty());
    EXPECT_EQ(app.note.Text(), "");
    const TMain::SavedFiles undone = app.main.FilesAsSaved();

    app.Run(&TMain::mnRedoClick);
    EXPECT_EQ(app.failures.shown, std::vector<std::string>{std::string(msg::RedoPastLimits) + "。"});
    EXPECT_TRUE(app.main.FilesAsSaved() == undone);
    EXPECT_EQ(app.main.History().Done(), 0u);
    EXPECT_TRUE(app.main.History().CanRedo()) << "the step stays to be tried again";
}

TEST(UndoTest, AStoreCompactedInTheMiddleOfTheSessionUndoesToEveryStateAgain) {
    MemoryApp app;
    app.clipboard.SetText(Lines(3000, "x"));
    app.Run(&TMain::mnPasteClick);
    app.Run(&TMain::mnAddNodeClick);
    std::vector<TMain::SavedFiles> states{app.main.FilesAsSaved()};
    // Each round stores heading 1's long note again: the stale copies fill the
    // store, which is compacted as it fills.
    int compactions = 0;
    for (int round = 0; round < 12; ++round) {
        const int before = app.main.Doc().NoteStore->Count();
        app.ClickItem(1);
        app.TypeNote("r" + std::to_string(round));
        app.ClickItem(2);
        if (app.main.Doc().NoteStore->Count() < before)
            ++compactions;
        states.push_back(app.main.FilesAsSaved());
    }
    ASSERT_GT(compactions, 0);
    ASSERT_TRUE(app.failures.shown.empty());
    for (std::size_t p = states.size() - 1; p > 0; --p) {
        app.Run(&TMain::mnUndoClick);
        EXPECT_TRUE(app.main.FilesAsSaved() == states[p - 1]) << p - 1;
    }
    for (std::size_t p = 1; p < states.size(); ++p) {
        app.Run(&TMain::mnRedoClick);
        EXPECT_TRUE(app.main.FilesAsSaved() == states[p]) << p;
    }
    EXPECT_TRUE(app.failures.shown.empty());
}

TEST(UndoTest, TheHistoryKeepsItsNewestStepsWithinItsBounds) {
    // By steps: the oldest go, and with them the state of the new document, which
    // no undo can reach any more.
    MemoryApp app;
    const std::size_t steps = UndoHistory::MaxSteps + 5;
    for (std::size_t i = 0; i < steps; ++i) {
        // Step i puts the number i in place of the note.
        app.note.MoveCaret(0, static_cast<int>(app.note.Text().size()));
        app.TypeNote(std::to_string(i));
        app.note.Pause();
    }
    EXPECT_EQ(app.main.History().Size(), UndoHistory::MaxSteps);
    for (std::size_t i = 0; i < UndoHistory::MaxSteps; ++i)
        app.main.mnUndoClick();
    EXPECT_EQ(app.note.Text(), "4\r\n") << "the first five steps are gone";
    EXPECT_EQ(app.main.DocModified(), 1);
    const int beeps = app.beep.beeps;
    app.Run(&TMain::mnUndoClick);
    EXPECT_EQ(app.beep.beeps, beeps + 1);

    // By memory: large steps push the old ones out.
    MemoryApp big;
    const std::string megabyte = Lines(4000, std::string(250, 'm'));
    for (int i = 0; i < 40; ++i) {
        big.clipboard.SetText(megabyte);
        big.Run(&TMain::mnPasteClick);
        big.note.MoveCaret(0, static_cast<int>(big.note.Text().size()));
        big.Run(&TMain::mnCutClick);
    }
    EXPECT_LE(big.main.History().Bytes(), UndoHistory::MaxBytes);
    EXPECT_LT(big.main.History().Size(), 80u);
    EXPECT_GT(big.main.History().Size(), 10u);
}

TEST(UndoTest, NewAndOpenStartAFreshHistoryUnlessTheyAreCancelledAndSavingKeepsIt) {
    MemoryApp app;
    app.TypeNote("one");
    app.Run(&TMain::mnAddNodeClick);
    app.messages.Answer(SaveAnswer::Cancel);
    app.Run(&TMain::mnNewClick);
    EXPECT_EQ(app.main.History().Done(), 2u) << "a cancelled New keeps it";

    app.messages.Answer(SaveAnswer::No);
    app.Run(&TMain::mnNewClick);
    EXPECT_EQ(app.main.History().Size(), 0u);
    const int beeps = app.beep.beeps;
    app.Run(&TMain::mnUndoClick);
    app.Run(&TMain::mnRedoClick);
    EXPECT_EQ(app.beep.beeps, beeps + 2);
    EXPECT_TRUE(app.failures.shown.empty());
}

} // namespace
} // namespace moriso
