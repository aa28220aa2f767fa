// The window's side of recovery and of the set's guard: Save's check that no
// other program changed the set, the unsaved state taken and put back, and what
// the settings remember of each document (recent documents, its view).

#include "app/recent_documents.h"
#include "platform/errors.h"
#include "document_test_support.h"
#include "support/memory_app.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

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

TEST_F(RecoveryWindowTest, ASetChangedWhileOpenAskedToSaveIsOneSaveAsksAbout) {
    // Open reads the set, then asks about this window's changes; another
    // program saves the set while the question is open.
    app.TypeNote("mine ");
    const SetBytes theirs{"X\r\n", "X\r\n", Records({{0, 1}})};
    app.messages.whileAsking = [&] { WriteSet(base, theirs); };
    app.messages.Answer(SaveAnswer::No);
    app.Run([&] { app.main.OpenFromCommandLine(base); });
    app.messages.whileAsking = nullptr;
    ASSERT_EQ(app.main.Doc().olTree.Items(1).Text(), "A") << "the set as it was read";

    app.TypeNote("again ");
    app.messages.AnswerOverwrite(false);
    app.Run(&TMain::mnSaveClick);
    EXPECT_EQ(app.messages.OverwriteQuestions(), 1);
    EXPECT_TRUE(ReadSet(base) == theirs) << "their save is not written over unasked";
}

// Another program's save that comes the moment this window lets go of the set's
// lock, once: after Open's reading, or after Save's writing.
class SaveWhenTheLockGoes : public ForwardingFileSystem {
public:
    int OpenLockFile(const std::string& path) override {
        const int fd = ForwardingFileSystem::OpenLockFile(path);
        lockFds_.push_back(fd);
        return fd;
    }
    int Close(int fd) override {
        const int closed = ForwardingFileSystem::Close(fd);
        if (std::erase(lockFds_, fd) != 0 && lockFds_.empty() && then) {
            const auto save = std::move(then);
            then = nullptr;
            save();
        }
        return closed;
    }
    std::function<void()> then;

private:
    std::vector<int> lockFds_;
};

TEST(RecoveryWindowStamps, ASaveByAnotherProgramRightAfterOpenOrSaveIsStillAskedAbout) {
    ScratchFolder folder;
    const std::string base = folder / "memo";
    WriteSet(base, TwoHeadings);
    const SetBytes theirs{"X\r\n", "X\r\n", Records({{0, 1}})};
    for (const bool afterSave : {false, true}) {
        SCOPED_TRACE(afterSave ? "right after our save" : "right after our open");
        WriteSet(base, TwoHeadings);
        SaveWhenTheLockGoes files;
        MemoryApp app(files);
        if (afterSave) {
            app.Run([&] { app.main.LoadDocument(base); });
            app.TypeNote("first ");
        }
        files.then = [&] { WriteSet(base, theirs); };
        if (afterSave)
            app.Run(&TMain::mnSaveClick);
        else
            app.Run([&] { app.main.LoadDocument(base); });
        ASSERT_EQ(files.then, nullptr) << "their save came";
        ASSERT_TRUE(ReadSet(base) == theirs);
        app.TypeNote("mine ");
        app.messages.AnswerOverwrite(false);
        app.Run(&TMain::mnSaveClick);
        EXPECT_EQ(app.messages.OverwriteQuestions(), 1);
        EXPECT_TRUE(ReadSet(base) == theirs) << "their save is not written over unasked";
    }
}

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

    // The history starts empty, and no undo reaches a state that is on disk.
    const int beeps = restored.beep.beeps;
    restored.TypeNote("more ");
    restored.Run(&TMain::mnUndoClick);
    restored.Run(&TMain::mnUndoClick);
    EXPECT_EQ(restored.beep.beeps, beeps + 1) << "one step to undo, then nothing";
    EXPECT_EQ(restored.main.DocModified(), 1);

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

// Another program that writes the set between the window's question (or its
// finding that nothing changed) and the save's own lock.
class WritesBeforeTheLock : public ForwardingFileSystem {
public:
    std::string base;
    SetBytes theirs;
    bool armed = false;
    int TryLock(int fd, bool exclusive) override {
        if (armed && exclusive) {
            armed = false;
            WriteSet(base, theirs);
        }
        return ForwardingFileSystem::TryLock(fd, exclusive);
    }
};

TEST(SetChangedUnderTheLock, ASaveChecksAgainOnceItHoldsTheLockAndWritesNothingOverTheirs) {
    ScratchFolder folder;
    const std::string base = folder / "memo";
    WriteSet(base, TwoHeadings);
    WritesBeforeTheLock fs;
    fs.base = base;
    fs.theirs = {"X\r\n", "X\r\n", Records({{0, 1}})};
    MemoryApp app(fs);
    app.Run([&] { app.main.LoadDocument(base); });
    ASSERT_TRUE(TakeFailures(app).empty());

    app.TypeNote("mine ");
    fs.armed = true;
    app.Run(&TMain::mnSaveClick);
    EXPECT_EQ(app.messages.OverwriteQuestions(), 0) << "nothing had changed when it looked";
    EXPECT_EQ(TakeFailures(app), (std::vector<std::string>{std::string(msg::SetChangedMeanwhile) + "。"}));
    EXPECT_EQ(ReadSet(base), fs.theirs);
    EXPECT_EQ(app.main.DocModified(), 1);

    // Saving again asks, and はい writes ours.
    app.messages.AnswerOverwrite(true);
    app.Run(&TMain::mnSaveClick);
    EXPECT_EQ(app.messages.OverwriteQuestions(), 1);
    EXPECT_TRUE(TakeFailures(app).empty());
    EXPECT_EQ(ReadSet(base).lines.substr(0, 7), "mine A\r");
    EXPECT_EQ(app.main.DocModified(), 0);

    // A change after the はい, before the lock, is not written over either.
    app.TypeNote("more ");
    WriteSet(base, fs.theirs);
    app.messages.AnswerOverwrite(true);
    fs.theirs = {"Y\r\n", "Y\r\n", Records({{0, 1}})};
    fs.armed = true;
    app.Run(&TMain::mnSaveClick);
    EXPECT_EQ(app.messages.OverwriteQuestions(), 2);
    EXPECT_EQ(TakeFailures(app), (std::vector<std::string>{std::string(msg::SetChangedMeanwhile) + "。"}));
    EXPECT_EQ(ReadSet(base), fs.theirs);
}

} // namespace
} // namespace moriso
