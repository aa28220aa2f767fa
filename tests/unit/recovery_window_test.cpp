// The window's side of recovery and of the set's guard: Save's check that no
// other program changed the set, the unsaved state taken and put back, and what
// the settings remember of each document (recent documents, its view).

#include "app/recent_documents.h"
#include "document_test_support.h"
#include "support/memory_app.h"

#include <gtest/gtest.h>

namespace moriso {
namespace {

using namespace moriso::testing;

const SetBytes TwoHeadings{"A\r\n\tB\r\nC\r\n", "A\r\na1\r\nB\r\nC\r\n",
                           Records({{0, 2}, {2, 1}, {3, 1}})};

class RecoveryWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteSet(base, TwoHeadings);
        app.Run([&] { app.main.LoadDocument(base); });
        ASSERT_TRUE(TakeFailures(app).empty());
    }

    ScratchFolder folder;
    const std::string base = folder / "memo";
    MemoryApp app;
};

TEST_F(RecoveryWindowTest, SaveAsksBeforeWritingOverASetAnotherProgramChanged) {
    const SetBytes theirs{"X\r\n", "X\r\n", Records({{0, 1}})};
    struct Case {
        const char* name;
        bool answer;
        bool written;
    };
    for (const Case& c : {Case{"いいえ keeps their set and our changes", false, false},
                          Case{"はい writes ours over theirs", true, true}}) {
        SCOPED_TRACE(c.name);
        app.TypeNote("mine ");
        // Touched again and again, so that even a clock that ticks coarsely or a
        // change that keeps the size shows.
        WriteSet(base, theirs);
        app.messages.AnswerOverwrite(c.answer);
        const int asked = app.messages.OverwriteQuestions();
        app.Run(&TMain::mnSaveClick);
        EXPECT_EQ(app.messages.OverwriteQuestions(), asked + 1);
        EXPECT_EQ(ReadSet(base) == theirs, !c.written);
        EXPECT_EQ(app.main.HasUnsavedWork(), !c.written);
        if (!c.written) {
            // Save As to another name stays possible, and asks nothing.
            app.saveDialog.Answer(folder / "mine.Trr");
            app.Run(&TMain::mnSaveAsClick);
            EXPECT_EQ(app.messages.OverwriteQuestions(), asked + 1);
            EXPECT_EQ(app.path.Text(), folder / "mine");
            EXPECT_EQ(ReadSet(folder / "mine").lines.substr(0, 7), "mine A\r");
            EXPECT_EQ(app.main.DocModified(), 0);
            app.Run([&] { app.main.LoadDocument(base); });
        }
    }
    // After our own save the set is as we left it: no question.
    app.TypeNote("again ");
    app.Run(&TMain::mnSaveClick);
    EXPECT_EQ(app.messages.OverwriteQuestions(), 2);
    EXPECT_EQ(app.main.DocModified(), 0);
    // So does a close query's Yes that the user then refuses at the overwrite.
    app.TypeNote("closing ");
    WriteSet(base, theirs);
    app.messages.Answer(SaveAnswer::Yes);
    app.messages.AnswerOverwrite(false);
    bool canClose = true;
    app.Run([&] { app.main.FormCloseQuery(canClose); });
    EXPECT_FALSE(canClose) << "the window stays open with the work unsaved";
    EXPECT_EQ(ReadSet(base), theirs);
}

TEST_F(RecoveryWindowTest, ARestoredStateIsTheDocumentAsItWasStillModifiedAndStillGuarded) {
    app.ClickItem(1);
    app.Run([&] { app.main.Doc().olTree.Items(1).Expand(); });
    app.ClickItem(2);
    app.TypeNote("typed ");
    app.ClickItem(3);
    app.TypeNote("pending ");
    const RecoveryState state = app.main.TakeRecoveryState();
    EXPECT_TRUE(state.modified);
    EXPECT_TRUE(state.editorPending);
    EXPECT_EQ(state.basePath, base);
    EXPECT_EQ(state.selected, 3);
    EXPECT_EQ(state.expanded, std::vector<std::int32_t>{1});
    EXPECT_EQ(app.main.DocModified(), 1) << "taking the state commits nothing";
    ASSERT_TRUE(DecodeRecovery(EncodeRecovery(state)));

    MemoryApp restored;
    restored.Run([&] { restored.main.RestoreRecoveryState(*DecodeRecovery(EncodeRecovery(state))); });
    ASSERT_TRUE(TakeFailures(restored).empty());
    EXPECT_EQ(restored.path.Text(), base);
    EXPECT_EQ(restored.main.DocModified(), 1);
    EXPECT_EQ(restored.main.Doc().olTree.SelectedItem(), 3);
    EXPECT_TRUE(restored.main.Doc().olTree.Items(1).Expanded());
    EXPECT_EQ(restored.Outline(), app.Outline());
    for (std::int32_t i = 1; i <= 2; ++i)
        EXPECT_EQ(restored.StoredNote(i), app.StoredNote(i)) << i;

    // The stamps came along: another program's change since is still noticed.
    WriteSet(base, {"X\r\n", "X\r\n", Records({{0, 1}})});
    restored.Run(&TMain::mnSaveClick);
    EXPECT_EQ(restored.messages.OverwriteQuestions(), 1);
    EXPECT_TRUE(restored.main.HasUnsavedWork());
}

TEST_F(RecoveryWindowTest, RecentDocumentsAndEachDocumentsViewAreRemembered) {
    EXPECT_EQ(RecentDocuments(app.settings).Paths(), std::vector<std::string>{base});
    app.ClickItem(1);
    app.Run([&] { app.main.Doc().olTree.Items(1).Expand(); });
    app.ClickItem(2);
    app.saveDialog.Answer(folder / "other.Trr");
    app.Run(&TMain::mnSaveAsClick);
    EXPECT_EQ(RecentDocuments(app.settings).Paths(),
              (std::vector<std::string>{folder / "other", base}));

    // Another document in between; at the next opening the view is back.
    app.Run(&TMain::mnNewClick);
    app.Run([&] { app.main.LoadDocument(base); });
    EXPECT_EQ(app.main.Doc().olTree.SelectedItem(), 1) << "the view of memo was never changed";
    app.Run([&] { app.main.LoadDocument(folder / "other"); });
    EXPECT_TRUE(app.main.Doc().olTree.Items(1).Expanded());
    EXPECT_EQ(app.main.Doc().olTree.SelectedItem(), 2);
    EXPECT_EQ(app.note.Text(), "B\r\n") << "the selected heading's note is shown";
    EXPECT_EQ(app.main.DocModified(), 0);

    // A view that no longer fits the document (it lost headings) restores what fits.
    app.Run([&] { app.main.Doc().olTree.Items(3).Expand(); });
    app.ClickItem(3);
    app.Run(&TMain::mnNewClick);
    WriteSet(folder / "other", {"A\r\n", "A\r\n", Records({{0, 1}})});
    app.Run([&] { app.main.LoadDocument(folder / "other"); });
    EXPECT_TRUE(TakeFailures(app).empty());
    EXPECT_EQ(app.main.Doc().olTree.SelectedItem(), 1);
}

} // namespace
} // namespace moriso
